#include "Startup.h"
#include "Version.h"

#include <algorithm>
#include <cmath>

#include <QApplication>  // for QApplication
#include <QEvent>        // for QEvent
#include <QFileInfo>     // for QFileInfo
#include <QFont>         // for QFont
#include <QFontDatabase> // for QFontDatabase
#include <QIcon>         // for QIcon
#include <QIconEngine>   // for QIconEngine
#include <QLibraryInfo>  // for QLibraryInfo
#include <QSettings>     // for QSettings
#include <QTimer>        // for QTimer
#include <QTranslator>   // for QTranslator
#include <QWidget>       // for QWidget

QString defaultTitle(const QString &executablePath)
{
    const QString name = QFileInfo(executablePath).fileName();
    const QString stem = name.left(name.indexOf(u'.')); // left(-1) keeps a name without a full stop whole
    if (stem.isEmpty())
        return stem;
    return stem.left(1) + stem.mid(1).toLower();
}

bool installGermanQtTranslation(QApplication &app)
{
    // Owned by the application, so it stays installed for the whole process.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}

namespace {

const QString kTahoma = QStringLiteral("Tahoma");

QString chooseWindowFontFamily()
{
    if (QFontDatabase::hasFamily(kTahoma))
        return kTahoma;
#ifdef FUNDTAGE_WINE_FONT_DIR
    // Wine's Tahoma has Tahoma's character widths, which the layout was designed for; fontconfig does not
    // know it, since Debian puts it in Wine's own folder.
    const QString dir = QStringLiteral(FUNDTAGE_WINE_FONT_DIR);
    const int regular = QFontDatabase::addApplicationFont(dir + QStringLiteral("/tahoma.ttf"));
    QFontDatabase::addApplicationFont(dir + QStringLiteral("/tahomabd.ttf"));
    if (regular >= 0 && QFontDatabase::applicationFontFamilies(regular).contains(kTahoma))
        return kTahoma;
#endif
    QFont sans;
    sans.setStyleHint(QFont::SansSerif);
    return sans.defaultFamily();
}

// The program icon's images are read when something first asks the icon for a size or an image: a window
// system with window icons does so as the window is shown, others never do (offscreen, for one). Reading
// them at start-up took as long as setting up the window's layout.
class ProgramIconEngine : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    // At the size asked for in device pixels: QIcon has scaled the size by the device pixel ratio already.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QIconEngine *clone() const override { return new ProgramIconEngine(*this); }

private:
    const QIcon &icon()
    {
        if (m_icon.isNull())
            m_icon = programIconNow();
        return m_icon;
    }

    QIcon m_icon;
};

} // namespace

QIcon programIconNow()
{
    QIcon icon;
    for (int size : {FUNDTAGE_ICON_SIZES})
        icon.addFile(QStringLiteral(":/icons/fundtage-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon programIcon()
{
    return QIcon(new ProgramIconEngine);
}

QString windowFontFamily()
{
    static const QString family = chooseWindowFontFamily();
    return family;
}

void setUpBeforeApplication()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
    // A fractional scale factor set in the environment is not rounded by that policy; it would put frame
    // lines between device pixels and scale fonts whose size Qt rounds in logical pixels. It is split the
    // same way: its whole part stays the scale factor, the rest raises the logical resolution (from the usual
    // 96).
    bool isNumber = false;
    const double forced = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&isNumber);
    if (isNumber && forced > 0 && forced != std::floor(forced) && !qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        const double whole = std::max(1.0, std::floor(forced));
        qputenv("QT_SCALE_FACTOR", QByteArray::number(whole));
        qputenv("QT_FONT_DPI", QByteArray::number(qRound(96 * forced / whole)));
    }
}

void setUpApplication(QApplication &app)
{
    // Qt's file dialogs keep their history in the user's settings; the program writes no files but a report
    // page asked for, so settings go to a folder that cannot exist (below a device) and are never written.
    // Windows keeps them in the registry, which no path moves, and there the path would be a real folder.
#ifndef Q_OS_WIN
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null/fundtage"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null/fundtage"));
#endif
    QApplication::setApplicationName(defaultTitle(QApplication::applicationFilePath()));
    // Lets a desktop match the window with the installed fundtage.desktop and its icon.
    QApplication::setDesktopFileName(QStringLiteral("fundtage"));
    installGermanQtTranslation(app);
    windowFontFamily();
    QApplication::setWindowIcon(programIcon());
}

StartRequest parseArguments(const QStringList &arguments)
{
    StartRequest request;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == u"--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(u'-') && argument.size() > 1) {
            request.kind = argument == u"--version" ? StartRequest::Kind::Version : StartRequest::Kind::Usage;
            request.file.clear();
            return request;
        } else if (request.file.isEmpty()) {
            request.file = argument; // a second file is ignored
        }
    }
    return request;
}

QString windowUsageText()
{
    return QStringLiteral(
        "Aufruf: fundtage [DATEI]\n"
        "Zählt die Funde eines Geocaching-GPX-Exports pro Tag. Mit DATEI wird sie gleich nach\n"
        "dem Start ausgewertet, sonst über „Datei“, „Öffnen...“ (Strg+O) gewählt.\n"
        "\n"
        "  --help     diese Hilfe zeigen und beenden\n"
        "  --version  die Version zeigen und beenden\n");
}

QString windowVersionText()
{
    return QStringLiteral("fundtage " FUNDTAGE_VERSION "\n");
}

bool isOpenableFile(const QString &path)
{
    // A pocket query arrives as a ZIP archive; the run reads its GPX member.
    return path.endsWith(QStringLiteral(".gpx"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
}

namespace {

class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget &window, std::function<void()> then)
        : QObject(&window), m_window(window), m_then(std::move(then))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Paint) {
            m_window.removeEventFilter(this);
            // The window's own paint comes first; its children and the flush to the screen follow in the
            // same pass, which has ended when the timer fires.
            QTimer::singleShot(0, &m_window, std::move(m_then));
            deleteLater();
        }
        return false;
    }

private:
    QWidget &m_window;
    std::function<void()> m_then;
};

} // namespace

void afterFirstPaint(QWidget &window, std::function<void()> then)
{
    new FirstPaintWatch(window, std::move(then));
}
