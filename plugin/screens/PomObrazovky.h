#pragma once
// Page and scroll helpers of the terminal screens.
//
// A dialogue screen puts its phase contents on the pages of a page control `PageControl1`
// (a QTabWidget) and shows exactly the pages of the current phase; the tab buttons are covered so
// that the worker cannot switch pages himself. Lists, scroll boxes and grids get page-scroll
// buttons (`SpeedButtonUp`, `SpeedButtonDown`, `SpeedButtonLeft`, `SpeedButtonRight`) that call the
// Stranka... helpers with the control to scroll.

#include <QString>

class QFrame;
class QTabWidget;
class QWidget;

// The page control of a dialogue screen: small flat tab buttons (30 x 10 design pixels), meant to be
// covered with ZakryjZalozky.
QTabWidget* VytvorPageControl(QWidget* parent, const QString& jmeno = QStringLiteral("PageControl1"));

// Covers the tab buttons of a page control with a plain panel placed on the page control's parent
// (at its left and top, as wide as the control, as high as the tabs plus 4 pixels). Call once,
// when the screen is created or first shown. Returns the panel (objectName "PanelZakryti").
QFrame* ZakryjZalozky(QTabWidget* PageControl);

// Shows or hides one page; when the current page is hidden, the first visible page becomes
// current, so the screen always shows a page of the current phase.
void NastavViditelnostStranky(QTabWidget* PageControl, QWidget* Stranka, bool Viditelna);

// One page of scrolling of a scroll area, list, scroll box or grid (or of the nearest one that
// contains the given widget); nothing happens for a control that does not scroll.
void StrankaNahoru(QWidget* Ovladac);
void StrankaDolu(QWidget* Ovladac);
void StrankaVlevo(QWidget* Ovladac);
void StrankaVpravo(QWidget* Ovladac);
