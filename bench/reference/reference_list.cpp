// The lean reference program of mainwindow_bench: shows a vehicle's
// trips of a document in a plain QTableView (see ReferenceList.h).
//
//   reference_list <document> <filter> [--quit-after-launch]
//
// With --quit-after-launch it quits once the filled window has been shown
// and the pending events (painting included) have run, as build/tarvo does
// with TARVO_QUIT_AFTER_LAUNCH=1.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "reference/ReferenceList.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: reference_list <document> <filter> [--quit-after-launch]\n");
        return 2;
    }
    QApplication application(argc, argv);
    ReferenceList list(argv[1]);
    if (list.fill(1, argv[2]) < 0) return 1;
    list.show();
    if (argc > 3 && std::strcmp(argv[3], "--quit-after-launch") == 0) {
        QTimer::singleShot(0, &application, [] {
            QCoreApplication::processEvents();
            QCoreApplication::exit(0);
        });
    }
    return QApplication::exec();
}
