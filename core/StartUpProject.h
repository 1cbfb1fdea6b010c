#pragma once

#include <functional>
#include <string>
#include <vector>

// The project a program opens at start-up, the same for both programs: the project remembered from
// the last run; when there is none or it cannot be opened, the first project named on the command
// line; when there is none or it cannot be opened either, a new project. A remembered project that
// cannot be opened is forgotten (rememberedFile, a NUL-terminated field, becomes empty), so that
// neither this run nor the next is bound to it. Each failed open shows its own message. False when no
// project could be had (the new project's dialog was cancelled): the program then ends.
bool OpenStartUpProject(char* rememberedFile, const std::vector<std::string>& args,
                        const std::function<bool(const std::string& path)>& open, const std::function<bool()>& openNew);
