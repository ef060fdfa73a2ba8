// UrlFile: opens the web link of an Internet-shortcut file (".url": "[InternetShortcut]" and a line
// "URL=<address>") in the user's browser through xdg-open. Only http and https addresses are
// opened, without a shell and without waiting for the browser; headless runs open nothing.
#pragma once

#include <functional>
#include <string>

namespace plat {

// The address of the file's first "URL=" line (key in any case, CR LF or LF line ends, value
// trimmed of blanks); empty when the file is missing or has no such line.
std::string ReadUrlFile(const char* path);
// The same for a file's contents.
std::string ParseUrlFile(const std::string& contents);

// True for "http://..." and "https://..." (scheme in any case) with something after the scheme
// and no control characters.
bool IsOpenableUrl(const std::string& url);

// Reads the file and launches xdg-open with the address as its one argument. False when nothing
// was launched: headless run, missing file, no openable address, or the launch failed.
bool OpenUrlFile(const char* path);

// While set, the hook receives the address in place of the launch (tests); empty restores it.
using UrlLaunchHook = std::function<void(const std::string& url)>;
void SetUrlLaunchHook(UrlLaunchHook hook);

}  // namespace plat
