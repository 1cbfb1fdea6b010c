#include "StartUpProject.h"

bool OpenStartUpProject(char* rememberedFile, const std::vector<std::string>& args,
                        const std::function<bool(const std::string& path)>& open, const std::function<bool()>& openNew)
{
    if (rememberedFile[0] != '\0') {
        if (open(rememberedFile))
            return true;
        rememberedFile[0] = '\0';
    }
    // A file named on the command line (also by a double-click in the desktop's file manager) that
    // cannot be opened has said so; the user still gets a program to work in.
    if (!args.empty() && open(args.front()))
        return true;
    return openNew();
}
