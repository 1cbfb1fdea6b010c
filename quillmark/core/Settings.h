#pragma once

// Quillmark's settings: one enciphered container value "sysdata" with its length "sysdatasize"
// under the key Software\Corvessa\Quillmark of the settings store. LoadSettings returns 0 or the negative
// code of LoadSettingsDocument, after which the program does not start.
int LoadSettings(bool create);
// 0, or -1 when the settings could not be stored, after the message of SettingsNotStored.
int SaveSettings();
// The enciphered default document; also resets both width arrays of g_appData to their defaults.
int BuildDefaultSettings(unsigned char** outBuffer, int* outLength);
