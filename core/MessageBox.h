#pragma once

#include <functional>
#include <string>

// Every message box goes through this layer: the program installs a sink that shows a real dialog,
// tests install one that records. Without a sink the text goes to standard error.
using MessageSink = std::function<void(const std::string& caption, const std::string& text)>;

// Returns the sink that was installed before.
MessageSink SetMessageSink(MessageSink sink);
// The caption of every message box: the program's name.
void SetMessageCaption(const std::string& caption);
std::string GetMessageCaption();
// Shows text with an OK button.
void ShowMessage(const std::string& text);
