#include <road/itemmodel.h>

#include <QtGui/QIcon>

namespace Road {

ItemSection::ItemSection(ItemModel::Item *parent, const QString &title)
    : Item(parent)
    , m_title(title)
{
}

ItemSection::~ItemSection()
{
    // Now, while the title is still there: the row itself goes in the node base's destructor.
    if (Item *up = parent())
        up->forgetWalkSection(this);
}

QString ItemSection::title() const
{
    return m_title;
}

QVariant ItemSection::data(int column, int role) const
{
    if (column != 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("%1(%2)").arg(m_title, QString::number(children().size()));
    case Qt::DecorationRole:
        return QIcon(QStringLiteral(":/images/right-16.png"));
    case Qt::EditRole:
        // Section paths and look-ups compare this text.
        return m_title;
    default:
        return QVariant();
    }
}

Qt::ItemFlags ItemSection::flags(int) const
{
    // Never selectable or editable; an empty section is shown disabled.
    return children().isEmpty() ? Qt::NoItemFlags : Qt::ItemIsEnabled;
}

} // namespace Road
