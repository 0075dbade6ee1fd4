#include "Main_Unit.h"
#include "Startup.h"

#include "analysis/Global_Unit.h"

#include <QApplication> // for QApplication

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TfrmMain window(globalState(), WindowFontFamily());
    frmMain = &window;
    window.show();
    return app.exec();
}
