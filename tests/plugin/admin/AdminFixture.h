#pragma once
// The plug-in installed in a fresh host database with a few employees and workplaces; host
// services for a call from a browse with a current row and marked rows, recording the refreshes
// the action asks for.

#include <optional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "tsql/tsql.h"

class QWidget;

class AdminFixture : public ShellFixture {
  protected:
    void SetUp() override;

    /// Host services of a browse call with a current row and marked rows.
    TQuintor volani(std::optional<int> aktualni, const std::string& oznacene = {});
    void posunHodiny(int sekundy);

    std::vector<int> obnoveni_;  // RefreshBrowse arguments, in order
    std::shared_ptr<tsql::ManualClock> hodiny_;
};

/// The text of a host message box or a plug-in message.
std::string textOkna(QWidget* okno);
