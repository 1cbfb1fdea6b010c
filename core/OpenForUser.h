#pragma once

#include <string>

// What the user opens outside the program from a list, a menu or the About box: a web address in the
// desktop's browser, an e-mail address in its mail program (through ExternalOpen.h, which checks what
// it opens). An address the checks refuse opens nothing and says nothing; one that passed them but
// that no application could open is told in the program's own message box,
// "No application could open "<address>".". False when nothing was opened.
bool OpenWebAddressForUser(const std::string& url);
bool OpenMailToForUser(const std::string& address);
