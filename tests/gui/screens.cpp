// zentravo-screens DIR: saves a picture of every window, filled as a user fills it, to look for
// clipped texts. The simulated node runs the seed of the widest values the node gives; the main
// window is shown at 800x600 and 1400x900 with each of its pages, every dialog at both sizes too.
// Pictures are named SIZE-WINDOW.png. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "app/setting.h"
#include "dialogs/issueAsset.h"
#include "dialogs/placeorder.h"
#include "dialogs/transfer.h"
#include "widestviews.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

bool Save(QWidget &window, const QString &path)
{
    QCoreApplication::processEvents();
    const bool saved = window.grab().save(path);
    QTextStream(stdout) << (saved ? "saved " : "could not save ") << path << Qt::endl;
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: zentravo-screens DIR" << Qt::endl;
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(u"."_s))
        return 1;

    TestNodeProcess node(widest::NodeOptions());
    if (!node.start()) {
        QTextStream(stderr) << node.errorString() << Qt::endl;
        return 1;
    }
    TestProgram app;
    TForm1 &form = app.program.Form1();
    const bool filled = widest::FillEveryView(app, node);
    for (const CapturingSeams::Shown &shown : app.seams.shown())
        QTextStream(stdout) << "shown: " << shown.text << Qt::endl;
    if (!filled) {
        QTextStream(stderr) << "the views were not filled as the seed makes them" << Qt::endl;
        return 1;
    }

    const struct
    {
        QString opener;
        QString name;
        QDialog *dialog;
    } dialogs[] = {
        {u"btnArrange"_s, u"setting"_s, &app.program.SettingFrm()},
        {u"btnTelReser"_s, u"issue-asset"_s, &app.program.IssueAssetFrm()},
        {u"ToolButton10"_s, u"place-order"_s, &app.program.PlaceOrderFrm()},
        {u"ToolButton5"_s, u"transfer"_s, &app.program.transferFrm()},
    };
    bool saved = true;
    auto *pages = app.find<QTabWidget>(u"PageControl2"_s);
    for (const QSize size : {QSize(800, 600), QSize(1400, 900)}) {
        const QString prefix = u"%1x%2-"_s.arg(size.width()).arg(size.height());
        form.resize(size);
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            saved &= Save(form, dir.filePath(prefix + u"main-"_s + pages->tabText(page) + u".png"_s));
        }
        for (const auto &entry : dialogs) {
            OpenIntoModal([&] { widest::Click(app, entry.opener); }, *entry.dialog, [&] {
                saved &= Save(*entry.dialog, dir.filePath(prefix + entry.name + u".png"_s));
                entry.dialog->reject();
            });
        }
    }
    return saved ? EXIT_SUCCESS : EXIT_FAILURE;
}
