#pragma once

#include "store/host/UserInteraction.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The tests' user interaction: answers from a script, records what was asked, never opens a
// window. Unscripted, a question answers `answer`, a chooser is cancelled and a dialog is
// rejected unrun.
class ScriptedUserInteraction : public SilentUserInteraction
{
public:
    struct Box
    {
        QString text;
        QString caption;
        Buttons buttons = OkOnly;
        Icon icon = NoIcon;
        bool question = false; // asked, rather than shown as a message
    };
    enum class Chooser
    {
        Open,
        OpenSeveral, // answered with one path a line
        Save,
        Folder
    };
    struct Choice
    {
        Chooser chooser = Chooser::Open;
        QString caption;
        QString filterOrStart;
        QString proposed;
    };

    int ask(const QString& text, const QString& caption, Buttons buttons, Icon icon,
            QWidget* = nullptr) override
    {
        boxes.append({text, caption, buttons, icon, true});
        questions << text;
        if (onAsk)
            return onAsk(boxes.constLast());
        return answers.isEmpty() ? answer : answers.takeFirst();
    }
    void message(const QString& text, const QString& caption, Icon icon, QWidget* = nullptr) override
    {
        boxes.append({text, caption, OkOnly, icon, false});
        messages << text;
    }
    QString askText(QWidget*, const QString& caption, const QString& label, const QString& initial) override
    {
        textQuestions << caption + QLatin1Char('|') + label + QLatin1Char('|') + initial;
        return texts.isEmpty() ? QString() : texts.takeFirst();
    }
    QStringList openFileNames(QWidget*, const QString& caption, const QString& filter) override
    {
        return choose({Chooser::OpenSeveral, caption, filter, QString()})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString openFileName(QWidget*, const QString& caption, const QString& filter,
                         const QString& = QString()) override
    {
        return choose({Chooser::Open, caption, filter, QString()});
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& filter,
                         const QString& proposed = QString(), const QString& = QString()) override
    {
        return choose({Chooser::Save, caption, filter, proposed});
    }
    QString folderName(QWidget*, const QString& caption, const QString& start) override
    {
        return choose({Chooser::Folder, caption, start, QString()});
    }
    std::unique_ptr<IStoreProgress> beginProgress(const QString& caption, int maximum) override
    {
        progressCaptions << caption;
        progressRanges << maximum;
        if (onProgress)
            return onProgress(caption, maximum);
        return SilentUserInteraction::beginProgress(caption, maximum);
    }
    int run(QDialog& dialog) override
    {
        ++runs;
        return onRun ? onRun(dialog) : 0;
    }

    // Every box in turn; the texts of the questions and of the messages.
    QList<Box> boxes;
    QStringList questions;
    QStringList messages;
    // The questions' answers in turn; `answer` once they are used up, unless onAsk answers.
    QList<int> answers;
    int answer = Ok;
    std::function<int(const Box& box)> onAsk;
    // The choosers' answers in turn (empty once used up), unless onChoose answers.
    QStringList chosen;
    QList<Choice> choices;
    std::function<QString(const Choice& choice)> onChoose;
    // The text questions ("caption|label|initial") and their answers in turn (empty once used up).
    QStringList textQuestions;
    QStringList texts;
    QStringList progressCaptions;
    QList<int> progressRanges;
    std::function<std::unique_ptr<IStoreProgress>(const QString& caption, int maximum)> onProgress;
    // Plays the user in a dialog run modally; answers its result.
    std::function<int(QDialog& dialog)> onRun;
    int runs = 0;

private:
    QString choose(const Choice& choice)
    {
        choices.append(choice);
        if (onChoose)
            return onChoose(choice);
        return chosen.isEmpty() ? QString() : chosen.takeFirst();
    }
};
