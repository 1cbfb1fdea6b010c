#pragma once

// Fills g_appData.m_strCalcHelp with the eleven help texts of the calculator fields. Window-free.
void InitCalcHelpTexts();
