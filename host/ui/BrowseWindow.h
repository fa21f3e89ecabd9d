#pragma once
// The generic host browse window: a grid over the browse's query with a filter line, and the
// browse's external actions in a menu and on their hot keys. An action calls its plug-in with the
// window as calling context (browse, view, action, current and marked rows).
// Cells show the columns' conversion texts; the columns whose declaration asks for a sum have it
// in the row under the grid.
//   controls: "EditFiltr" (filter line), "GridPrehled" (grid), "GridSoucty" (sums), "ButtonAkce" (actions menu
//   button, menu "MenuAkce"), "ButtonObnovit", "ButtonZavrit"; window name "BrowseWindow"

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "core/BrowseDefinition.h"
#include "core/BrowseQuery.h"
#include "core/CallContext.h"

class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;

namespace host {

class BrowseModel;
class BrowseSumRow;
class Host;

class BrowseWindow : public QDialog {
  public:
    // When the rows are read: at once, or only when the window is first shown (a window opened
    // only to run one of its actions reads nothing).
    enum class Fill { Now, WhenShown };

    // Throws HostError with the server's text when the browse's rows cannot be read.
    BrowseWindow(Host& host, BrowseDefinition browse, std::string filter, QWidget* parent = nullptr,
                 Fill fill = Fill::Now);

    const BrowseDefinition& browse() const { return browse_; }
    const std::string& filter() const { return filter_; }
    // The rows of the browse known so far (those of the search line's text when it has one): the
    // rows read, or all of them once counted (Ctrl+A); rowsHeld() of them are in memory.
    int rowCount() const;
    int rowsHeld() const;

    // Reloads the rows (0 = the current row, -1 = all; both reload, keeping the current row).
    void refresh(int32_t what = -1);
    std::optional<int64_t> currentRowId() const;
    // The IDs of the marked rows, comma separated; empty when fewer than two rows are marked.
    // Rows marked but not read (all of them after Ctrl+A) are read by their IDs alone.
    std::string markedRowIds() const;
    // Moves the current row to the row with that ID; false when the browse does not show it.
    // Throws HostError when its place cannot be read.
    bool selectRowId(int64_t id);
    // Runs the action with that system name ("Oprava"); false when the browse has none.
    bool triggerAction(const std::string& systemName);
    CallContext callContext() const;

    // Lays the window out for fingers over a full-screen window (TouchForm): full screen, large
    // rows, the actions as buttons ("Akce_" and the action's system name) and page arrows.
    void useTouchForm(const QWidget* over);

    QTableView* grid() const { return grid_; }
    BrowseSumRow* sumRow() const { return sumRow_; }
    // Whether the sums of the rows read last are shown (they are read after the grid's first paint).
    bool sumsShown() const { return filled_ && !sumsPending_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildActions();
    // Reads the rows again in the order and with the search of the moment, keeping the current
    // row where it is still among them.
    void load(bool withSums = true);
    void sortBy(int column, Qt::SortOrder order);
    // The search line's text taken (at once on a small browse, after a pause in typing on a large one).
    void search();
    std::vector<SearchedColumn> searchedColumns() const;
    int64_t countOf(const std::string& countQuery) const;
    // Before Ctrl+A marks every row: the rows not read yet become known.
    void countAllRows();
    void fitColumns();
    void loadSums();
    void runAction(const BrowseAction& action);

    Host& host_;
    BrowseDefinition browse_;
    std::string filter_;
    std::optional<BrowseQuery> query_;  // of the last load
    std::string searched_;              // the search line's text of the last load
    bool onePage_ = false;              // the browse's rows, unsearched, fit on one page
    bool filled_ = false;
    bool columnsFitted_ = false;
    bool sumsPending_ = false;  // the rows were read, their sums not yet
    bool sumsQueued_ = false;
    std::vector<BrowseAction> actions_;
    BrowseModel* model_;
    QTableView* grid_;
    QTimer* searchPause_;
    BrowseSumRow* sumRow_;
    QLineEdit* filterEdit_;
    QToolButton* actionsButton_;
    QMenu* actionsMenu_;
    QPushButton* refreshButton_;
    QPushButton* closeButton_;
    std::vector<QAction*> actionItems_;
};

}  // namespace host
