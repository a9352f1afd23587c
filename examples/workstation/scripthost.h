#ifndef SCRIPTHOST_H
#define SCRIPTHOST_H

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVector>

class LayersPanel;
class QGraphicsView;
class QWidget;
class TreePanel;

// What the host's own widgets offer to scripts: the tree views' rows and selections, the layers
// panel, a click on a map symbol as the operator would make it, and the window as a picture.
class ScriptHost : public QObject
{
    Q_OBJECT

public:
    ScriptHost(QWidget *window, const QVector<TreePanel *> &trees, QGraphicsView *map,
               LayersPanel *layers, QObject *parent = nullptr);

    // The plug-in's features and their values, as the plug-ins dialog lists them.
    Q_INVOKABLE QString features(QObject *plugin) const;
    // The selected rows of tree view number `view` (0 or 1), each as its path of column-0 texts.
    Q_INVOKABLE QStringList selectedRows(int view) const;
    // Sets the filter text of tree view number `view`, as typed into its filter field.
    Q_INVOKABLE void setFilter(int view, const QString &text);
    // The number of rows tree view number `view` shows below its top level, expanded or not.
    Q_INVOKABLE int rowCount(int view) const;
    // The rows of the layers panel, the topmost layer first: its name, and " (hidden)" if unchecked.
    Q_INVOKABLE QStringList layerRows() const;
    // Ticks or clears the check box of the layers panel's row number `row`, as the operator would.
    Q_INVOKABLE void setLayerChecked(int row, bool checked);
    // Clicks the map symbol that carries `object`; true if the symbol is selected afterwards.
    Q_INVOKABLE bool clickSymbol(QObject *object);
    // Saves the window as PNG; the absolute file name, or an empty text if it could not be written.
    Q_INVOKABLE QString saveScreenshot(const QString &fileName);
    // Runs the event loop for `ms` milliseconds, then carries out the deletions scheduled so far,
    // as the next pass of the main loop would: rows of destroyed objects leave the tree then.
    Q_INVOKABLE void wait(int ms);

private:
    TreePanel *panel(int view) const;

    QWidget *m_window;
    QVector<TreePanel *> m_trees;
    QGraphicsView *m_map;
    LayersPanel *m_layers;
};

#endif // SCRIPTHOST_H
