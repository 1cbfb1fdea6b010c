// Fuzzes the readers of the browser scripts' answers. Whatever snapshot reads must give elements in
// rising positions inside the document, and decisions recorded on it must build an apply argument
// that reads back as JSON with one entry per decided element; texts read later, merged into a snapshot,
// must keep its positions rising.

#include "platform/Json.h"
#include "platform/PageSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    CJsonValue value;
    std::string error;
    if (!ParseJson(text, value, &error))
        Check(!error.empty() && value.IsNull());
    else
        Check(ParseJson(JsonQuote(text), value) && value.IsString());

    CPageSnapshot snapshot;
    if (ParsePageSnapshot(text, snapshot)) {
        int last = -1;
        size_t decided = 0;
        for (auto& e : snapshot.Elements()) {
            Check(e.GetPosition() > last && e.GetPosition() < snapshot.GetDocumentElementCount());
            last = e.GetPosition();
            Check(e.GetSelectedIndex() >= -1 && e.GetSelectedIndex() < e.GetOptionCount());
            e.SetValue(e.GetText() + e.GetName());
            e.SelectOption(e.GetOptionCount() - 1);
            if (e.GetTag().size() % 2 == 0)
                e.Click();
            ++decided;
        }
        CJsonValue decisions;
        Check(ParseJson(BuildDecisionsJson(snapshot), decisions) && decisions.IsArray());
        Check(decisions.GetArray().size() == decided);
    } else {
        Check(snapshot.Elements().empty());
    }

    CPageTexts texts;
    if (ParsePageTexts(text, texts)) {
        Check(texts.GetFrom() <= texts.GetTo());
        CPageSnapshot target;
        const std::string form = "{\"v\":2,\"id\":" + std::to_string(texts.GetSnapshotId()) +
                                 ",\"url\":\"\",\"title\":\"\",\"html\":true,\"shape\":\"forms\",\"truncated\":false,"
                                 "\"count\":3,\"total\":64,\"textFrom\":0,\"textTo\":0,\"texts\":[],\"elements\":[{\"i\":0,\"tag\":\"INPUT\"},"
                                 "{\"i\":1,\"tag\":\"A\"}]}";
        Check(ParsePageSnapshot(form, target));
        const bool merged = target.MergeTexts(texts);
        int last = -1;
        for (const auto& e : target.Elements()) {
            Check(e.GetPosition() > last && e.GetPosition() < target.GetDocumentElementCount());
            last = e.GetPosition();
        }
        if (!merged)
            Check(target.Elements().size() == 2);
    } else {
        Check(texts.Entries().empty());
    }

    ApplyResult result;
    if (!ParseApplyResult(text, result))
        Check(result.applied == 0 && result.skipped == 0 && !result.stale && !result.clicked && result.lines.empty());
    return 0;
}
