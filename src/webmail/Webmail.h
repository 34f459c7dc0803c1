#pragma once
// The webmail automation: empties the inbox of one account through the run's browser.

#include <string>

#include "run/Run.h"

namespace webmail {

// One account each; the line says what was done. "Yahoo! Mail" is the provider the automation
// knows; the others' accounts are left alone.
void CleanYahooMailInbox(TRun& run, const std::string& login, const std::string& password);
void CleanGMailInbox(TRun& run, const std::string& login, const std::string& password);
void CleanAOLMailInbox(TRun& run, const std::string& login, const std::string& password);
void CleanWindowsLiveMailInbox(TRun& run, const std::string& login, const std::string& password);
void CleanHotMailInbox(TRun& run, const std::string& login, const std::string& password);

// The browser's document has loaded.
void WBDocumentComplete(TRun& run);
// The current document's HTML; false (and "") when the browser gives none.
bool GetDocumentSource(TRun& run, std::string& source);
bool FillFormField(TRun& run, const std::string& name, const std::string& value);

} // namespace webmail
