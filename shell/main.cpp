#include "Main_Unit.h"
#include "Startup.h"

#include "analysis/Global_Unit.h"
#include "platform/FileName.h"

#include <QApplication> // for QApplication

#include <cstdio>

namespace {

// Usage or version on standard output; true when that is all the command line asks for.
bool answered(const StartRequest &request)
{
    if (request.kind == StartRequest::Kind::Window)
        return false;
    const QString text =
        request.kind == StartRequest::Kind::Version ? windowVersionText() : windowUsageText();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // --help and --version need no display: answered before Qt connects to one. Qt's own options (-platform
    // and the like) are left for the application object to take out.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    const bool asksForText = raw.contains(QStringLiteral("--help")) || raw.contains(QStringLiteral("-h")) ||
                             raw.contains(QStringLiteral("--version"));
    if (asksForText && answered(parseArguments(raw)))
        return 0;

    setUpBeforeApplication();
    QApplication app(argc, argv);
    const StartRequest request = parseArguments(programArguments(argc, argv));
    if (answered(request))
        return 0;
    setUpApplication(app);
    TfrmMain window(globalState(), windowFontFamily());
    frmMain = &window;
    if (!request.file.isEmpty()) {
        // Once the window is up, as if the open dialog had been accepted with the file.
        afterFirstPaint(window, [&window, file = request.file] { window.FileOpen1Accept(file); });
    }
    window.show();
    return app.exec();
}
