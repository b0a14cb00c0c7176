#include "Velumora/Model/ViewModels/LastFMRowModel.h"

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Ports/Scrobbler.h"
#include "VelumoraCore/Localization.h"

#include <QCoreApplication>
#include <QEvent>

LastFMRowModel::LastFMRowModel(QObject *parent) : QObject(parent), m_none(std::make_unique<LastFMAccount>())
{
    // The failure is shown in the language of the moment.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

LastFMRowModel::~LastFMRowModel()
{
    // The static QObject function is named in full here and in follow, because this class's own
    // disconnect() hides it.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
}

LastFMRowModel::Face LastFMRowModel::faceOf(LastFMAccount::StateCase state)
{
    switch (state) {
    case LastFMAccount::StateCase::unavailable: return Unavailable;
    case LastFMAccount::StateCase::disconnected: return Disconnected;
    case LastFMAccount::StateCase::failed: return Failed;
    case LastFMAccount::StateCase::connecting: return Connecting;
    case LastFMAccount::StateCase::connected: return Connected;
    }
    return Unavailable;
}

void LastFMRowModel::setModel(AppModel *model)
{
    if (!m_model.follow(model))
        return;
    // The new account is in place before the signals go out, so a binding that reads back at once
    // gets its values.
    follow(model ? model->lastFM().account() : nullptr);
    Q_EMIT modelChanged();
    Q_EMIT changed();
}

void LastFMRowModel::follow(LastFMAccount *account)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_account = account;
    if (!account)
        return;
    // The list compiles only while these signals share one signature, as the loop variable has a
    // single type.
    for (auto signal : {&LastFMAccount::stateChanged, &LastFMAccount::isScrobblingChanged, &LastFMAccount::waitingChanged})
        m_connections.append(QObject::connect(account, signal, this, &LastFMRowModel::changed));
}

LastFMAccount &LastFMRowModel::account() const
{
    return m_model && m_account ? *m_account : *m_none;
}

LastFMRowModel::Face LastFMRowModel::face() const
{
    return faceOf(account().stateCase());
}

QString LastFMRowModel::userName() const
{
    return account().stateCase() == LastFMAccount::StateCase::connected ? account().stateText() : QString();
}

QString LastFMRowModel::failure() const
{
    if (account().stateCase() != LastFMAccount::StateCase::failed)
        return {};
    // The account's text serves as the translation key, so it is looked up anew on each read and
    // follows the language. The UTF-8 bytes live until the full expression ends, long enough for
    // the call.
    return QCoreApplication::translate(Localization::context, account().stateText().toUtf8().constData());
}

bool LastFMRowModel::isScrobbling() const
{
    return account().isScrobbling();
}

void LastFMRowModel::setIsScrobbling(bool on)
{
    account().setIsScrobbling(on);
}

int LastFMRowModel::waitingCount() const
{
    return account().waitingCount();
}

void LastFMRowModel::connect()
{
    account().connect();
}

void LastFMRowModel::cancelConnect()
{
    account().cancelConnect();
}

void LastFMRowModel::disconnect()
{
    account().disconnect();
}

bool LastFMRowModel::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object also sees events meant for other objects, hence the test
    // of watched. The event is only observed: the base class's answer lets it travel on.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        Q_EMIT changed();
    return QObject::eventFilter(watched, event);
}
