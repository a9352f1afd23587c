#ifndef TREEPANEL_H
#define TREEPANEL_H

#include <QtWidgets/QWidget>

class QLineEdit;
class QTreeView;

namespace Road {
class Kernel;
}

// One view of the shared tree with its own sorting and filtering proxy and its own selection
// model, both made by the kernel, and a filter field above it.
class TreePanel : public QWidget
{
    Q_OBJECT

public:
    explicit TreePanel(Road::Kernel &kernel, QWidget *parent = nullptr);

    QTreeView *view() const;
    QLineEdit *filterField() const;

private:
    void showSections();

    QLineEdit *m_filter;
    QTreeView *m_view;
};

#endif // TREEPANEL_H
