/*
 * Shows the box with the program's build date and contact telephones, and opens the HTML help
 * pages. The form's fixed layout is built once in the constructor, while showFromMain refreshes
 * the date and the telephones from spVer before each modal showing. The help functions are
 * independent of the form: showHelp looks the page up on disk, checks that something can display
 * it and hands its URL to an opener. That opener is one replaceable setting shared by every help
 * call; while it is empty, the desktop's own service is used.
 */
#include "fmAbout.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <cmath>
#include <QProcess>
#include <QStandardPaths>

TfmAbout* fmAbout = nullptr;

namespace {

// Each entry is one line of the memo, broken by hand because the memo does not wrap; the empty
// string makes the blank line between the paragraphs.
const QStringList kAboutLines = {
    u"Программа «Kormeda» позволяет вести ежедневный "_qs,
    u"учет видов топлива в котельных, складах и хранилищах во всех филиалах "_qs,
    u"ГУП «Tavrel». "_qs,
    QString(),
    u"Программа «Velunta» позволяет вести учет о работе транспортных "_qs,
    u"средств и получения актуальной информации со всех филиалов ГУП «Tavrel» "_qs,
    u"по состоянию, нахождению, стоимости, контролю расходования ГСМ и "_qs,
    u"работе транспорта."_qs,
};

// The box is laid out for a narrow sans-serif face; the desktop's default
// face stands in where none of them is installed.
QFont aboutFont(int pixels, bool bold)
{
    QFont font = vesk::ui::pixelFont(pixels, bold);
    font.setFamilies({u"Liberation Sans"_qs, u"Arial"_qs, u"Tahoma"_qs, font.family()});
    return font;
}

} // namespace

// Places everything at fixed coordinates on a 494 by 336 form, then corrects the lower part if the
// memo's text turns out taller than planned.
TfmAbout::TfmAbout(QWidget* parent) : FixedForm(parent, u"О программе"_qs, 494, 336)
{
    setObjectName(u"fmAbout"_qs);
    // Window colours the form and Base the memo, so both are set to white for the memo to blend
    // into the form.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto label = [this](const QString& text, int x, int y, int pixels) {
        auto* l = new QLabel(text, this);
        l->setFont(aboutFont(pixels, true));
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    Label1 = label(u"Vesk"_qs, 216, 0, 27);
    Label2 = label(u"Версия от"_qs, 144, 39, 19);
    tVer = label(QString(), 248, 39, 19);
    tVer->setObjectName(u"tVer"_qs);
    tVer->setMinimumWidth(200);

    Memo1 = place(new QPlainTextEdit, 6, 68, 481, 117);
    Memo1->setObjectName(u"Memo1"_qs);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFont(aboutFont(12, false));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->document()->setDocumentMargin(1);
    // With no scroll bar, text beyond the memo's height would be out of sight, which is why the
    // height is measured and corrected below.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setPlainText(kAboutLines.join(u'\n'));
    Memo1->setFocusPolicy(Qt::NoFocus);

    info1 = label(u"Вопросы по лимитам, добавлению/редактированию/удалению объектов:"_qs, 8, 200, 12);
    phone1 = label(QString(), 8, 222, 12);
    info2 = label(u"Транспортный отдел ГУП \"Tavrel\":"_qs, 8, 244, 12);
    phone2 = label(QString(), 8, 266, 12);
    info3 = label(u"Вопросы по программе, исправление ошибок:"_qs, 8, 292, 12);
    phone3 = label(QString(), 8, 314, 12);
    for (QLabel* l : {phone1, phone2, phone3})
        l->setMinimumWidth(470);
    phone1->setObjectName(u"phone1"_qs);
    phone2->setObjectName(u"phone2"_qs);
    phone3->setObjectName(u"phone3"_qs);

    // The memo shows its whole text in the face the desktop gives it: where
    // the lines need more than the designed height, the memo grows and the
    // lines under it move down with the form's bottom.
    const int designed = Memo1->height();
    double textHeight = 0;
    QAbstractTextDocumentLayout* layout = Memo1->document()->documentLayout();
    // Block heights are added up because the layout of a plain text edit reports its document
    // height in lines, not pixels.
    for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next())
        textHeight += layout->blockBoundingRect(b).height();
    // The margin is 1 on each side and the frame is off. Eight lines of 14 pixels need 112 + 2 =
    // 114, which fits in 117; at 16 pixels they need 130 and the memo grows by 13.
    const int needed = int(std::ceil(textHeight)) + 2 * int(Memo1->document()->documentMargin())
                       + 2 * Memo1->frameWidth();
    if (needed > designed)
        Memo1->resize(Memo1->width(), needed);
    const int extra = Memo1->height() - designed;
    // In that second case the contact labels and the form's bottom edge all move down by 13, so
    // info1 goes from 200 to 213 and the form's height from 336 to 349.
    if (extra > 0) {
        for (QLabel* l : {info1, phone1, info2, phone2, info3, phone3})
            l->move(l->x(), l->y() + extra);
        setFixedSize(width(), height() + extra);
    }
}

// Fills the labels before showing the dialog, and closes the shared spVer dataset only after the
// dialog returns.
void TfmAbout::showFromMain()
{
    tVer->setText(OperatorContext.BuildDate);
    tVer->adjustSize();
    // Never over "Версия от", whatever face the desktop gives it.
    tVer->move(std::max(248, Label2->x() + Label2->width() + 6), tVer->y());
    vesk::StoredProc& ver = SQL->spVer;
    vesk::forms::reopen(ver, {});
    // A null telephone shows as empty text.
    phone1->setText(ver.fieldByName(u"phone_fuel").asString());
    phone2->setText(ver.fieldByName(u"phone_ts").asString());
    phone3->setText(ver.fieldByName(u"phone").asString());
    for (QLabel* l : {phone1, phone2, phone3})
        l->adjustSize();
    vesk::ui::showModal(*this);
    ver.close();
}

namespace vesk::help {

namespace {

Opener& opener()
{
    // Created on first use and returned by reference, so setOpener replaces the very object that
    // showHelp later calls.
    static Opener current;
    return current;
}

} // namespace

// Passing an empty opener goes back to the desktop's service.
void setOpener(Opener o) { opener() = std::move(o); }

// Returns the path of a program that can show a web page, or an empty string. showHelp uses it
// only as a yes or no and does not start the program itself.
QString htmlViewer()
{
    // BROWSER may list several commands separated by colons, each with arguments. From "firefox
    // %s:lynx" the part before the first space is looked up, so firefox is tried, then lynx.
    for (const QString& entry : qEnvironmentVariable("BROWSER").split(u':', Qt::SkipEmptyParts)) {
        const QString program = QStandardPaths::findExecutable(entry.section(u' ', 0, 0));
        if (!program.isEmpty())
            return program;
    }
    // The desktop's own choice for web pages, as xdg-open would take it.
    const QString mime = QStandardPaths::findExecutable(u"xdg-mime"_qs);
    if (!mime.isEmpty()) {
        QProcess query;
        query.start(mime, {u"query"_qs, u"default"_qs, u"text/html"_qs});
        // The caller waits up to three seconds here. A time-out, a failure or an empty answer
        // falls through to the list of known browsers.
        if (query.waitForFinished(3000) && query.exitCode() == 0
            && !query.readAllStandardOutput().trimmed().isEmpty())
            return QStandardPaths::findExecutable(u"xdg-open"_qs);
    }
    for (const char* name : {"x-www-browser", "sensible-browser", "firefox-esr", "firefox", "chromium",
                             "google-chrome", "epiphany", "konqueror", "falkon"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return program;
    }
    return {};
}

// The first folder holding a regular file of that name wins, so a copy in the start folder takes
// precedence over the one beside the program. A start folder that is not set is replaced by the
// current directory.
QString findHelpFile(const QString& fileName)
{
    const QString startDir = OperatorContext.StartDir.isEmpty() ? QDir::currentPath() : OperatorContext.StartDir;
    const QString programDir = QCoreApplication::applicationDirPath();
    const QStringList folders = {startDir, programDir, QDir(programDir).filePath(u"help"_qs),
                                 QDir(programDir).filePath(u"../help"_qs)};
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder).filePath(fileName));
        // The canonical path removes the ".." of the last folder and resolves symbolic links.
        if (file.isFile())
            return file.canonicalFilePath();
    }
    return {};
}

// Ends in one message at most: page not found, no program to view it, or the opener reporting
// failure.
void showHelp(const QString& fileName)
{
    const QString path = findHelpFile(fileName);
    if (path.isEmpty()) {
        vesk::ui::showMessage(u"Не найден файл справки %1.\nОн должен лежать в папке программы или в её папке help."_qs
                                  .arg(fileName));
        return;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    // The desktop's opener reports success even when it finds no program
    // for the page, so the lack of one is looked for first.
    if (!opener() && htmlViewer().isEmpty()) {
        vesk::ui::showMessage(u"Не удалось открыть файл справки %1: на компьютере нет программы для просмотра веб-страниц."_qs
                                  .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // A custom opener skips the viewer check above and alone decides, by its result, whether the
    // failure message appears.
    const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        vesk::ui::showMessage(u"Не удалось открыть файл справки %1."_qs.arg(QDir::toNativeSeparators(path)));
}

void showFuelHelp() { showHelp(kFuelHelp); }

void showTransportHelp() { showHelp(kTransportHelp); }

} // namespace vesk::help
