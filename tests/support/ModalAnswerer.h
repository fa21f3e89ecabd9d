#pragma once
// Answers modal windows in tests. A test queues one step per modal window it expects, then runs
// the code that opens them; from a timer, each newly shown modal window
// (QApplication::activeModalWidget()) gets the next step. A modal window that appears when no step
// is left is closed and its object name kept in unexpected(), so a test never hangs on it.
//
//     ModalAnswerer answers;
//     answers.click("ButtonAno");                       // the question box
//     answers.then([](QWidget* w) { ... });             // anything else
//     hostServices.AskYesNo(...);
//     EXPECT_TRUE(answers.finished());

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class QWidget;

class ModalAnswerer : public QObject {
  public:
    using Step = std::function<void(QWidget* modal)>;

    explicit ModalAnswerer(int pollMs = 10);

    // Runs step on the next modal window.
    ModalAnswerer& then(Step step);
    // Clicks the button with that object name in the next modal window.
    ModalAnswerer& click(const QString& buttonName);
    // Sets the text of a line edit, then clicks a button, in the next modal window.
    ModalAnswerer& type(const QString& editName, const QString& text, const QString& buttonName);

    bool finished() const { return steps_.empty(); }
    const QStringList& unexpected() const { return unexpected_; }
    // Object names of the modal windows answered, in order.
    const QStringList& answered() const { return answered_; }

    // Clicks a button found by object name inside widget; fails the test when there is none.
    static void clickButton(QWidget* widget, const QString& buttonName);
    // Text of the label "LabelText" (the host's message boxes), or of the first label.
    static QString labelText(QWidget* widget);

  private:
    void poll();

    QTimer timer_;
    std::deque<Step> steps_;
    QPointer<QWidget> lastAnswered_;
    QStringList unexpected_;
    QStringList answered_;
};
