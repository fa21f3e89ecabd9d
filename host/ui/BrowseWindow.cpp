#include "ui/BrowseWindow.h"

#include <QAction>
#include <QEvent>
#include <functional>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

#include "core/BrowseCatalog.h"
#include "core/Host.h"
#include "core/SqlBatch.h"
#include "core/ValueConversion.h"
#include "ui/BrowseModel.h"
#include "ui/BrowseSumRow.h"
#include "ui/TouchForm.h"
#include "ui/VirtualKey.h"

namespace host {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Filters the rows read; sorting is the server's (the grid need not hold every row for it).
class ServerSortProxy : public QSortFilterProxyModel {
  public:
    ServerSortProxy(std::function<void(int, Qt::SortOrder)> sortBy, QObject* parent)
        : QSortFilterProxyModel(parent), sortBy_(std::move(sortBy)) {}
    void sort(int column, Qt::SortOrder order) override { sortBy_(column, order); }

  private:
    std::function<void(int, Qt::SortOrder)> sortBy_;
};

}  // namespace

BrowseWindow::BrowseWindow(Host& host, BrowseDefinition browse, std::string filter, QWidget* parent,
                           Fill fill)
    : QDialog(parent), host_(host), browse_(std::move(browse)), filter_(std::move(filter)) {
    setObjectName(QStringLiteral("BrowseWindow"));
    setProperty("browseNumber", browse_.number);
    setWindowTitle(q(browse_.caption));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 560);

    model_ = new BrowseModel(this);
    proxy_ = new ServerSortProxy([this](int column, Qt::SortOrder order) { sortBy(column, order); }, this);
    proxy_->setSourceModel(model_);
    proxy_->setFilterKeyColumn(-1);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);

    filterEdit_ = new QLineEdit(this);
    filterEdit_->setObjectName(QStringLiteral("EditFiltr"));
    filterEdit_->setPlaceholderText(QStringLiteral("Hledat v přehledu"));
    filterEdit_->setClearButtonEnabled(true);
    connect(filterEdit_, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);
    connect(filterEdit_, &QLineEdit::textChanged, this, [this] { readAllWhenSearched(); });

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridPrehled"));
    grid_->setModel(proxy_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    // The rows keep the browse's own order until the user sorts by a column.
    grid_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid_->setSortingEnabled(true);

    sumRow_ = new BrowseSumRow(grid_, this);
    grid_->viewport()->installEventFilter(this);

    actionsMenu_ = new QMenu(this);
    actionsMenu_->setObjectName(QStringLiteral("MenuAkce"));
    actionsButton_ = new QToolButton(this);
    actionsButton_->setObjectName(QStringLiteral("ButtonAkce"));
    actionsButton_->setText(QStringLiteral("Akce"));
    actionsButton_->setMenu(actionsMenu_);
    actionsButton_->setPopupMode(QToolButton::InstantPopup);
    refreshButton_ = new QPushButton(QStringLiteral("Obnovit"), this);
    refreshButton_->setObjectName(QStringLiteral("ButtonObnovit"));
    refreshButton_->setAutoDefault(false);
    connect(refreshButton_, &QPushButton::clicked, this, [this] { refresh(-1); });
    closeButton_ = new QPushButton(QStringLiteral("Zavřít"), this);
    closeButton_->setObjectName(QStringLiteral("ButtonZavrit"));
    closeButton_->setAutoDefault(false);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(actionsButton_);
    top->addWidget(filterEdit_, 1);
    top->addWidget(refreshButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addWidget(sumRow_);
    layout->setSpacing(2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(closeButton_);
    layout->addLayout(bottom);

    buildActions();
    model_->setColumns(BrowseCatalog::columnDeclarations(host_.connection(), browse_));
    if (fill == Fill::Now) {
        load();
    }
}

void BrowseWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!filled_) {
        refresh(-1);
    }
}

void BrowseWindow::buildActions() {
    actions_ = BrowseCatalog::actions(host_.connection(), browse_.number);
    QMap<QString, QMenu*> submenus;
    for (const BrowseAction& action : actions_) {
        QMenu* menu = actionsMenu_;
        if (!action.submenu.empty()) {
            QMenu*& submenu = submenus[q(action.submenu)];
            if (!submenu) {
                submenu = actionsMenu_->addMenu(q(action.submenu));
            }
            menu = submenu;
        }
        QAction* item = menu->addAction(q(action.caption));
        item->setObjectName(q("Akce_" + action.systemName));
        item->setShortcut(VirtualKey::toKeySequence(action.hotKey));
        // Hot keys act on the grid's rows: Enter or Delete typed in the search line stay its own.
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grid_->addAction(item);
        actionItems_.push_back(item);
        connect(item, &QAction::triggered, this, [this, action] { runAction(action); });
    }
    actionsButton_->setEnabled(!actions_.empty());
}

void BrowseWindow::useTouchForm(const QWidget* over) {
    delete layout();
    TouchForm::coverScreen(this, over, grid_);
    filterEdit_->hide();
    actionsButton_->hide();
    refreshButton_->hide();
    closeButton_->hide();

    QWidget* caption = TouchForm::caption(q(browse_.caption), this);

    auto* buttons = new QHBoxLayout;
    for (QAction* item : actionItems_) {
        // Submenus are for the mouse: every action is a button of its own.
        QAbstractButton* b = TouchForm::button(item->text().remove(u'&'), item->objectName(), this);
        connect(b, &QAbstractButton::clicked, item, &QAction::trigger);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    QAbstractButton* refresh = TouchForm::button(QStringLiteral("Obnovit"), QStringLiteral("ButtonObnovit"), this);
    connect(refresh, &QAbstractButton::clicked, this, [this] { this->refresh(-1); });
    QAbstractButton* close = TouchForm::button(QStringLiteral("Zavřít"), QStringLiteral("ButtonZavrit"), this);
    connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
    buttons->addWidget(refresh);
    buttons->addWidget(close);
    refreshButton_->setObjectName(QString());
    closeButton_->setObjectName(QString());

    auto* middle = new QHBoxLayout;
    auto* gridColumn = new QVBoxLayout;
    gridColumn->setSpacing(0);
    gridColumn->addWidget(grid_, 1);
    gridColumn->addWidget(sumRow_);
    middle->addLayout(gridColumn, 1);
    middle->addLayout(TouchForm::arrows(grid_, this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    QFont bold = font();
    bold.setBold(true);
    sumRow_->setFont(bold);
    grid_->resizeColumnsToContents();
    if (!sumsPending_) {
        loadSums();
    }
}

int BrowseWindow::rowCount() const {
    return model_->rowCount();
}

int BrowseWindow::sourceRow(int proxyRow) const {
    return proxy_->mapToSource(proxy_->index(proxyRow, 0)).row();
}

void BrowseWindow::load(bool withSums, bool sameRows) {
    filled_ = true;
    std::optional<int64_t> keep = currentRowId();
    BrowseDefinition unordered = browse_;
    unordered.orderBy.clear();
    gridSql_ = BrowseCatalog::gridQuery(host_.connection(), unordered, filter_);
    // On a refresh as many rows as were read before, so that the current row keeps its place.
    model_->setPages(
        [this](int64_t offset, int count) {
            return SqlBatch::query(host_.connection(), BrowseCatalog::pageQuery(browse_, gridSql_, offset, count,
                                                                                model_->sortOrder()));
        },
        sameRows ? model_->rowCount() : 0, [this](const std::string& message) { host_.ui().showError(message); });
    readAllWhenSearched();
    if (!keep || !selectRowId(*keep, sameRows)) {
        if (proxy_->rowCount() > 0) {
            grid_->setCurrentIndex(proxy_->index(0, 0));
        }
    }
    grid_->resizeColumnsToContents();
    // The sums read every row of the filter: they follow once the first rows are on the screen.
    sumsPending_ = sumsPending_ || withSums;
}

void BrowseWindow::sortBy(int column, Qt::SortOrder order) {
    model_->setSortOrder(column, order);
    if (!filled_) {
        return;
    }
    try {
        load(false, false);  // the same rows in a new order: their sums stay
    } catch (const std::exception& e) {
        model_->setRows({});
        host_.ui().showError(e.what());
    }
}

bool BrowseWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport() && event->type() == QEvent::Paint && sumsPending_ && !sumsQueued_) {
        sumsQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            sumsQueued_ = false;
            sumsPending_ = false;
            try {
                loadSums();
            } catch (const std::exception& e) {
                host_.ui().showError(e.what());
            }
        });
    }
    return QDialog::eventFilter(watched, event);
}

void BrowseWindow::readAllWhenSearched() {
    // The search line looks through the rows in the grid: they must all be there.
    if (!filterEdit_->text().isEmpty()) {
        model_->fetchAll();
    }
}

void BrowseWindow::loadSums() {
    const std::vector<std::string> summed = model_->summedColumns();
    std::map<std::string, QString> sums;
    if (!summed.empty()) {
        tsql::ResultSet row = SqlBatch::scanQuery(
            host_.connection(), BrowseCatalog::sumQuery(host_.connection(), browse_, filter_, summed));
        for (size_t i = 0; i < summed.size() && !row.rows.empty(); ++i) {
            sums[BrowseCatalog::captionKey(summed[i])] =
                BrowseModel::displayText(ValueConversion::toVariant(row.rows.front()[i], row.columns[i].type));
        }
    }
    std::vector<std::string> names;
    for (int column = 0; column < model_->columnCount(); ++column) {
        names.push_back(model_->columnName(column));
    }
    sumRow_->setSums(names, sums);
}

void BrowseWindow::refresh(int32_t /*what*/) {
    if (!filled_ && !isVisible()) {
        return;  // nobody has seen the rows: they are read when the window is shown
    }
    try {
        load();
    } catch (const std::exception& e) {
        model_->setRows({});
        host_.ui().showError(e.what());
    }
}

std::optional<int64_t> BrowseWindow::currentRowId() const {
    QModelIndex current = grid_->currentIndex();
    if (!current.isValid()) {
        return std::nullopt;
    }
    return model_->rowId(proxy_->mapToSource(current).row());
}

std::string BrowseWindow::markedRowIds() const {
    QModelIndexList selected =
        grid_->selectionModel() ? grid_->selectionModel()->selectedRows() : QModelIndexList();
    if (selected.size() < 2) {
        return {};
    }
    std::set<int> rows;
    for (const QModelIndex& index : selected) {
        rows.insert(proxy_->mapToSource(index).row());
    }
    std::string ids;
    for (int row : rows) {
        if (std::optional<int64_t> id = model_->rowId(row)) {
            ids += (ids.empty() ? "" : ",") + std::to_string(*id);
        }
    }
    return ids;
}

bool BrowseWindow::selectRowId(int64_t id) {
    return selectRowId(id, true);
}

bool BrowseWindow::selectRowId(int64_t id, bool readOn) {
    for (int row = 0;; ++row) {
        if (row == proxy_->rowCount()) {
            // Not among the rows read so far: read on until it comes or the rows end.
            if (!readOn || !model_->canFetchMore()) {
                return false;
            }
            model_->fetchMore();
            --row;
            continue;
        }
        if (model_->rowId(sourceRow(row)) == id) {
            grid_->setCurrentIndex(proxy_->index(row, 0));
            return true;
        }
    }
}

CallContext BrowseWindow::callContext() const {
    CallContext context;
    context.browseNumber = browse_.number;
    context.browseName = browse_.viewName;
    context.currentRowId = currentRowId();
    context.markedRowIds = markedRowIds();
    QPointer<BrowseWindow> self(const_cast<BrowseWindow*>(this));
    context.refreshBrowse = [self](int32_t what) {
        if (self) {
            self->refresh(what);
        }
    };
    return context;
}

bool BrowseWindow::triggerAction(const std::string& systemName) {
    for (const BrowseAction& action : actions_) {
        if (action.systemName == systemName) {
            runAction(action);
            return true;
        }
    }
    return false;
}

void BrowseWindow::runAction(const BrowseAction& action) {
    // The user may close this window while the plug-in runs: nothing of it is used afterwards.
    QPointer<BrowseWindow> self(this);
    const BrowseAction running = action;
    Host& host = host_;
    try {
        host.runAction(running, callContext());
    } catch (const std::exception& e) {
        host.ui().showError(e.what());
    }
    if (self) {
        self->activateWindow();
    }
}

}  // namespace host
