#pragma once

#include "core/FormElement.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class CJobCounter;

// How a site's automatic submission ended.
enum class SiteEnd {
    Success,    // the answer says the submission was accepted
    Already,    // the answer says the program or website is listed already (a success too)
    ErrorPage,  // the answer is an error page
    TimeOut,    // no answer in time
};

// What the submission engine (engine view, hidden submission windows, jobs, dispatcher) needs of one
// site of one program: its record, its rules, its answers and the program's job counter. Each program
// implements it over its own records and rules; the engine reaches no program's data but through it.
// Used on the UI thread only.
class ISubmitSite {
public:
    virtual ~ISubmitSite() = default;

    // The site's record: the wParam of WM_SUBMIT_STATUS and the dispatcher's row data.
    virtual void* GetRecord() const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetUrl() const = 0;
    // Never submitted automatically; the dispatcher passes such a site over.
    virtual bool IsManual() const = 0;
    // False for a site that is submitted without a browser: RunWorker starts its job, which counts
    // itself, writes the record and posts its end like a browser job.
    virtual bool RunsInBrowser() const { return true; }
    virtual void RunWorker() {}

    // The site's field map (or none: the general rules and the per-site corrections alone).
    virtual void LoadFieldMap(bool withFieldMap) = 0;
    // Whether a document at this address may be filled and pressed at all; its texts are judged anyway.
    virtual bool MayFill(const std::string& documentUrl) const = 0;
    // The fill rules; step is the engine's step (STEP_*), which the rules may change.
    virtual InputReading FillInputElement(IFormElement& element, int& step) = 0;
    virtual void FillTextAreaElement(IFormElement& element, int& step) = 0;
    virtual void FillSelectElement(IFormElement& element) = 0;
    // Triggers, asked in automatic mode while the site is armed: the progress message when the element
    // is the site's submission control, null otherwise.
    virtual const char* InputTrigger(const InputReading& input) const = 0;
    virtual const char* AnchorTrigger(const std::string& href) const = 0;
    virtual const char* ImageTrigger(const std::string& src) const = 0;

    // The answer classifier: ANSWER_SUCCESS, ANSWER_ALREADY, ANSWER_ERRORPAGE or ANSWER_OTHER.
    virtual int ClassifyAnswer(const std::string& text) const = 0;
    // The words the classifier looks for, as alternatives of phrases that must all occur in a text
    // (upper case): a text holding none of them is ANSWER_OTHER. False when they cannot be matched in
    // the page exactly as the classifier matches them: every text is read then.
    virtual bool AnswerPhrases(std::vector<std::vector<std::string>>& phrases) const = 0;
    virtual bool IsToleratedNavigateError(uint32_t status) const = 0;

    // The record's progress message.
    virtual void WriteMessage(const std::string& message) = 0;
    virtual std::string GetMessage() const = 0;
    // The record's state and message of an end.
    virtual void WriteEnd(SiteEnd end) = 0;
    // The error state with this message.
    virtual void WriteFailure(const std::string& message) = 0;
    // The state is the program's success state.
    virtual bool Succeeded() const = 0;
    // The notification target of WM_SUBMIT_STATUS (0: none).
    virtual uint32_t GetNotify() const = 0;
    virtual void SetNotify(uint32_t target) = 0;

    // The program's counter of running background jobs.
    virtual CJobCounter& Jobs() const = 0;
    // The program's time-out for one automatic site.
    virtual std::chrono::milliseconds TimeOut() const = 0;
};

// Texts of ends that both programs write.
inline constexpr char kTimeOutMessage[] = "Time out!";
inline constexpr char kErrorPageMessage[] = "Error 404:Object not found!";
// The page's web process ended under the site (crashed, ran out of memory, or was ended).
inline constexpr char kProcessCrashedMessage[] = "The browser process of the page crashed.";
inline constexpr char kProcessOutOfMemoryMessage[] = "The browser process of the page ran out of memory.";
inline constexpr char kProcessEndedMessage[] = "The browser process of the page was ended.";
