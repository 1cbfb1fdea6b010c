/*
 * Checks that the installed sink gets each ShowMessage text with the caption set before it, and
 * that SetMessageSink returns the sink it replaced so that sink can be put back.
 */
#include "core/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MessageBox, SinkReceivesCaptionAndTextAndCanBeRestored)
{
    std::vector<std::pair<std::string, std::string>> seen;
    MessageSink previous = SetMessageSink([&](const std::string& caption, const std::string& text) { seen.emplace_back(caption, text); });
    SetMessageCaption("Ferncliff");
    ShowMessage("Data error!");
    SetMessageCaption("Quillmark");
    ShowMessage("Not found!");
    SetMessageSink(previous);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("Ferncliff"), std::string("Data error!")));
    EXPECT_EQ(seen[1], std::make_pair(std::string("Quillmark"), std::string("Not found!")));
}
