#pragma once
// The shared guard of every event handler of the plug-in's windows.
//
// Qt forbids exceptions crossing its event loop, so every slot and event override of a plug-in
// window runs its body through TStrazUdalosti::Spust. On an exception the guard does what the
// plug-in's application-wide handler does inside `Run`:
//  1. releases the window-update lock (TZamekPrekreslovani),
//  2. turns a message that is a whole number above 4999999 into the kit's message with that code,
//  3. shows the message with the host's ShowError,
//  4. and when that call fails too (or there is no host), shows it in a plain message box.
// Nothing is swallowed: every caught failure reaches the user.

#include <functional>
#include <string>

struct IQuintor;

class TStrazUdalosti {
  public:
    // The kit's message text for a numeric code; empty when the kit has no such message.
    using TTextKitu = std::function<std::string(long long kod)>;

    // Runs `obsluha`; never lets an exception out.
    static void Spust(IQuintor* quintor, const std::function<void()>& obsluha) noexcept;

    // The text the user reads for a failure message (numeric codes above 4999999 mapped).
    static std::string TextProUzivatele(const std::string& zprava);

    // Shows a failure message as the guard does (ShowError, then a plain message box).
    static void Ukaz(IQuintor* quintor, const std::string& zprava) noexcept;

    // The kit registers its message table here (once, at library load).
    static void NastavTextyKitu(TTextKitu texty);
};
