/*
 * Assembles the main window around one kernel, which is held by reference and must outlive it. The
 * trees and the map work on the kernel's shared model and scene, so they need no wiring to each
 * other here. The script host wraps these widgets, the engine exposes the host, and the console
 * uses the engine, which fixes the order of construction. Selection changes in the kernel update
 * the status bar.
 */
#include "workstationwindow.h"
#include "layerspanel.h"
#include "mapview.h"
#include "pluginsdialog.h"
#include "scriptconsole.h"
#include "scriptengine.h"
#include "scripthost.h"
#include "treepanel.h"
#include "walletmenu.h"

#include <road/kernel.h>
#include <road/userwallet.h>

#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>

WorkstationWindow::WorkstationWindow(Road::Kernel &kernel, QWidget *parent)
    : QMainWindow(parent)
    , m_kernel(kernel)
    , m_selectionSize(new QLabel(this))
{
    setWindowTitle(tr("Road workstation"));

    auto *splitter = new QSplitter(this);
    auto *trees = new QSplitter(Qt::Vertical, splitter);
    // The braces evaluate from left to right, and the splitter adds children as they are created,
    // so the upper tree is view 0 for scripts and the lower one view 1.
    const QVector<TreePanel *> panels{new TreePanel(kernel, trees), new TreePanel(kernel, trees)};
    auto *map = new MapView(kernel.graphicsScene(), splitter);
    // Index 1 is the map, created after the trees' splitter; it takes the extra width when the
    // window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({480, 560});
    setCentralWidget(splitter);

    auto *layers = new QDockWidget(tr("Layers"), this);
    layers->setObjectName(QStringLiteral("layers"));
    auto *layersPanel = new LayersPanel(kernel.graphicsScene(), layers);
    layers->setWidget(layersPanel);
    addDockWidget(Qt::RightDockWidgetArea, layers);

    resizeDocks({layers}, {200}, Qt::Horizontal);

    m_host = new ScriptHost(this, panels, map, layersPanel, this);
    m_engine = new ScriptEngine(kernel, m_host, this, this);
    auto *console = new QDockWidget(tr("Script console"), this);
    console->setObjectName(QStringLiteral("console"));
    console->setWidget(new ScriptConsole(m_engine, console));
    addDockWidget(Qt::BottomDockWidgetArea, console);
    // The console starts hidden, but its engine is ready; the toggle action in the View menu shows
    // it.
    console->hide();

    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Quit"), this, &QWidget::close, QKeySequence::Quit);
    menuBar()->addMenu(new WalletMenu(qobject_cast<UserWallet *>(kernel.wallet()), this));
    QMenu *view = menuBar()->addMenu(tr("&View"));
    view->addAction(layers->toggleViewAction());
    view->addAction(console->toggleViewAction());
    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("&Plug-ins..."), this, &WorkstationWindow::showPlugins);

    statusBar()->addWidget(m_selectionSize);
    connect(kernel.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WorkstationWindow::showSelectionSize);
    // The signal reports only later changes, so the label needs this first call.
    showSelectionSize();
    resize(1280, 760);
}

ScriptEngine *WorkstationWindow::scriptEngine() const
{
    return m_engine;
}

ScriptHost *WorkstationWindow::scriptHost() const
{
    return m_host;
}

void WorkstationWindow::showPlugins()
{
    // A new dialog for each call reads the current plug-ins; exec() blocks until it is closed.
    PluginsDialog dialog(m_kernel, this);
    dialog.exec();
}

void WorkstationWindow::showSelectionSize()
{
    // The signal carries only what changed, so the total is read anew from the kernel.
    m_selectionSize->setText(tr("%n object(s) selected", nullptr, m_kernel.selection().size()));
}
