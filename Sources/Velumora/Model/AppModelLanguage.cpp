// A new interface language reaching the model.

#include "Velumora/Model/AppModel.h"
#include "Velumora/Model/Parts/StationLibrary.h"

#include <QCoreApplication>
#include <QEvent>

bool AppModel::eventFilter(QObject *watched, QEvent *event)
{
    // A switch sends one event per translation file and sets the locale after them: announce once,
    // when the event loop is back and the switch is through.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange && !m_languagePending) {
        m_languagePending = true;
        QMetaObject::invokeMethod(this, [this] {
            m_languagePending = false;
            m_library->languageChanged();
            Q_EMIT languageChanged();
        }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
