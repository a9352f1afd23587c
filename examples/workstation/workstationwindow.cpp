#include "workstationwindow.h"

#include <road/kernel.h>
#include <road/userwallet.h>

#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeView>

WorkstationWindow::WorkstationWindow(Road::Kernel &kernel, QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(tr("Road workstation"));
    auto *splitter = new QSplitter(this);
    auto *tree = new QTreeView(splitter);
    kernel.createSelectionModel(tree);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->expandAll();
    auto *map = new QGraphicsView(kernel.graphicsScene(), splitter);
    map->setRubberBandSelectionMode(Qt::IntersectsItemShape);
    map->setDragMode(QGraphicsView::RubberBandDrag);
    setCentralWidget(splitter);

    auto *wallet = qobject_cast<UserWallet *>(kernel.wallet());
    QMenu *menu = menuBar()->addMenu(tr("&Wallet"));
    menu->addAction(tr("&Passwords..."), this, [this, wallet] { wallet->open(this); });
    menu->addAction(tr("&Lock"), wallet, &UserWallet::lock);
    resize(900, 600);
}
