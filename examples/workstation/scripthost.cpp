/*
 * Lets scripts read and operate the window's widgets through the same paths as a user. Tree calls
 * first resolve a view number to a panel and then work on that panel's proxy model, selection or
 * filter field. Symbol clicks are sent as real mouse events to the map's viewport, so the view's
 * own handlers decide what gets selected. The widgets are borrowed and must outlive the calls made
 * here.
 */
#include "scripthost.h"
#include "layerspanel.h"
#include "pluginfeatures.h"
#include "treepanel.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeView>

namespace {

// Climbs from the row to the top level, putting each parent's text in front: a row "d1" under "x"
// under "A" gives "A/x/d1".
QString rowPath(QModelIndex index)
{
    QStringList parts;
    for (; index.isValid(); index = index.parent())
        parts.prepend(index.sibling(index.row(), 0).data().toString());
    return parts.join(QLatin1Char('/'));
}

// Counts the rows under the parent and, recursively, all rows below them. Two top-level rows, one
// with three childless children, give 2 + 3 = 5.
int countRows(const QAbstractItemModel *model, const QModelIndex &parent)
{
    const int rows = model->rowCount(parent);
    int all = rows;
    for (int row = 0; row < rows; ++row)
        all += countRows(model, model->index(row, 0, parent));
    return all;
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons)
{
    // The left button is the one that changed, while `buttons` is the state after the event: held
    // for a press, none for a release.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

ScriptHost::ScriptHost(QWidget *window, const QVector<TreePanel *> &trees, QGraphicsView *map,
                       LayersPanel *layers, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_trees(trees)
    , m_map(map)
    , m_layers(layers)
{
}

TreePanel *ScriptHost::panel(int view) const
{
    // A view number out of range gives null, which the callers turn into an empty list, no action
    // or -1.
    return view >= 0 && view < m_trees.size() ? m_trees.at(view) : nullptr;
}

QString ScriptHost::features(QObject *plugin) const
{
    return plugin ? pluginFeatures(plugin) : QString();
}

QStringList ScriptHost::selectedRows(int view) const
{
    QStringList rows;
    if (TreePanel *p = panel(view)) {
        // selectedRows() lists only rows selected across all their columns, each once, by its
        // column-0 index.
        const QModelIndexList selected = p->view()->selectionModel()->selectedRows();
        for (const QModelIndex &index : selected)
            rows << rowPath(index);
    }
    return rows;
}

void ScriptHost::setFilter(int view, const QString &text)
{
    if (TreePanel *p = panel(view))
        p->filterField()->setText(text);
}

int ScriptHost::rowCount(int view) const
{
    TreePanel *p = panel(view);
    // The view's model is the filtering proxy, so rows hidden by the filter are not counted.
    return p ? countRows(p->view()->model(), QModelIndex()) : -1;
}

QStringList ScriptHost::layerRows() const
{
    QStringList rows;
    for (int row = 0; row < m_layers->count(); ++row) {
        const QListWidgetItem *item = m_layers->item(row);
        rows << (item->checkState() == Qt::Checked ? item->text() : tr("%1 (hidden)").arg(item->text()));
    }
    return rows;
}

void ScriptHost::setLayerChecked(int row, bool checked)
{
    if (QListWidgetItem *item = m_layers->item(row))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool ScriptHost::clickSymbol(QObject *object)
{
    // An item without data also yields a null object below, so a null argument would match it.
    if (!object || !m_map->scene())
        return false;
    const QList<QGraphicsItem *> items = m_map->scene()->items();
    for (QGraphicsItem *item : items) {
        if (item->data(0).value<QObject *>() != object || !item->isVisible())
            continue;
        // Scrolling has to come before the mapping, because it changes where the scene point lies
        // in the viewport.
        m_map->ensureVisible(item);
        const QPoint at = m_map->mapFromScene(item->mapToScene(item->boundingRect().center()));
        sendMouse(m_map->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
        sendMouse(m_map->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
        // Reports the actual outcome: another item on top at that point may have taken the click.
        return item->isSelected();
    }
    return false;
}

QString ScriptHost::saveScreenshot(const QString &fileName)
{
    if (!m_window->grab().save(fileName, "PNG"))
        return QString();
    return QFileInfo(fileName).absoluteFilePath();
}

void ScriptHost::wait(int ms)
{
    QEventLoop loop;
    // The timer can fire only once the loop runs, so even 0 ms cannot quit it too early.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    // A nested loop leaves deferred deletions to the loop they were scheduled in, unless asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
