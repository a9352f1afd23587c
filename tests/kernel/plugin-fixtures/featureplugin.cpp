// A plug-in that declares two features and records the order in which it learns them and
// whether it already had its parent at that moment.
#include <QtCore/QObject>
#include <QtCore/QStringList>

class FeaturePlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "road.tests.plugin")
    Q_CLASSINFO("Module features", "a,b")
    Q_PROPERTY(bool a READ a WRITE setA)
    Q_PROPERTY(bool b READ b WRITE setB)
    Q_PROPERTY(QStringList log READ log)

public:
    bool a() const { return m_a; }
    bool b() const { return m_b; }
    void setA(bool on) { m_a = on; record(QStringLiteral("a"), on); }
    void setB(bool on) { m_b = on; record(QStringLiteral("b"), on); }
    QStringList log() const { return m_log; }

private:
    void record(const QString &name, bool on)
    {
        m_log << QStringLiteral("%1=%2 parent=%3").arg(name, on ? QStringLiteral("true") : QStringLiteral("false"),
                                                      parent() ? QStringLiteral("set") : QStringLiteral("none"));
    }

    bool m_a = false;
    bool m_b = false;
    QStringList m_log;
};

#include "featureplugin.moc"
