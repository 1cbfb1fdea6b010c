#pragma once

class CPadData;

// Ferncliff's settings: one enciphered container document in the value "sysdata", with its length in
// "sysdatasize", under the key Software\Halvyn\Halvyn of the settings store. It holds the path of the
// project last opened or saved ("userfile").
extern const char kPadSettingsKey[];

// Reads m_szUserFile; on the first run, or after moving an unusable value aside, writes the default
// document (LoadSettingsDocument). 0, or a negative code after which the program does not start.
int LoadPadSettings(CPadData& data, bool create);
// Writes m_szUserFile. 0, or -1 when nothing could be stored, after the message of SettingsNotStored.
int SavePadSettings(const CPadData& data);
