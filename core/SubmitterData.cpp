/*
 * Sets the four state texts of a new data object to fixed defaults.
 */
#include "core/SubmitterData.h"

int InitStateTexts(CSubmitterData& data)
{
    data.m_strSubmitOK = "Submit-OK";
    data.m_strSubmitError = "Submit-Error";
    data.m_strUnSubmit = "Un-Submit";
    data.m_strAlreadySubmitted = "Already Submited!";
    return 0;
}
