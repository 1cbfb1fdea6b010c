#pragma once

#include "quillmark/core/AppData.h"
#include "core/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Gives each test a new project in g_appData and records the message boxes it shows.
class ProjectDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousSink = SetMessageSink([this](const std::string&, const std::string& text) { messages.push_back(text); });
        FreeDocumentData();
        InitDocumentData();
        InitStateTexts();
    }
    void TearDown() override
    {
        FreeDocumentData();
        // The program leaves these to the end of the process; a test releases them itself.
        for (PPCENGINE* record : g_appData.m_arrPPCEngines)
            std::free(record);
        g_appData.m_arrPPCEngines.clear();
        SetMessageSink(m_previousSink);
    }

    SEARCHENGINE* Site(const char* name, int nth = 0)
    {
        for (SEARCHENGINE* site : g_appData.m_arrEngines)
            if (std::string(site->szname) == name && nth-- == 0)
                return site;
        return nullptr;
    }

    std::vector<std::string> messages;

private:
    MessageSink m_previousSink;
};
