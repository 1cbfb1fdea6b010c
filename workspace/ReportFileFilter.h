#pragma once

// The save dialog's filter of both programs' HTML reports: the names it proposes end in ".HTM", the
// names it adds end in ".HTML", and either shows in the list of files.
inline constexpr char kReportFileFilter[] = "HTML (*.HTML)|*.HTML;*.HTM";
