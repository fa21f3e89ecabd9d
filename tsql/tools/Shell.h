// Runs scripts and interactive input batch by batch on one session.
#pragma once

#include <istream>
#include <string>

#include "ResultPrinter.h"
#include "tsql/tsql.h"

namespace tsqlshell {

class Shell {
  public:
    Shell(tsql::Session& session, ResultPrinter& printer) : session_(session), printer_(printer) {}

    // Splits the script at GO lines and runs every batch, also after a failed one.
    void runScript(const std::string& script);

    // Reads lines typed at a terminal and runs the collected batch at each GO line and at the
    // end; prompts as sqlcmd does when asked to; "exit" or "quit" ends the input.
    void runInteractive(std::istream& in, bool prompt);

    // True when some batch raised an error of severity 11 or more.
    bool hadError() const { return hadError_; }

  private:
    void runBatch(const std::string& text);

    tsql::Session& session_;
    ResultPrinter& printer_;
    bool hadError_ = false;
};

}  // namespace tsqlshell
