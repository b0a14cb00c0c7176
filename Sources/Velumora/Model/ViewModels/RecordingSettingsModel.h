#pragma once

// What the Recording settings tab shows and sets of the model: the recordings folder (with the
// home folder as "~"), the file-name template and the example of the path it gives (made by the
// recorder's own naming function, with a sample station and track), one file per track, and the
// note of the format. Each setter writes the model's own setting at once.

#include "Velumora/Model/ViewModels/FollowedModel.h"
#include "VelumoraCore/Recording/RecordingFormat.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

class AppModel;

class RecordingSettingsModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY changed)
    Q_PROPERTY(QString templateText READ templateText WRITE setTemplateText NOTIFY changed)
    // The template a blank field stands for.
    Q_PROPERTY(QString defaultTemplate READ defaultTemplate CONSTANT)
    Q_PROPERTY(QString example READ example NOTIFY changed)
    Q_PROPERTY(bool splitRecordings READ splitRecordings WRITE setSplitRecordings NOTIFY changed)
    Q_PROPERTY(QString formatNote READ formatNote NOTIFY changed)

public:
    explicit RecordingSettingsModel(QObject *parent = nullptr);

    // The path a recording would get: the template filled with the station "Orbalune", the track
    // "Teodor Lunk — Amber Lanterns", the moment and the number 1, then the usual extension of the
    // format.
    [[nodiscard]] static QString exampleFor(const QString &templateText, RecordingFormat format, const QDateTime &at, const QTimeZone &zone);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);
    [[nodiscard]] QString folderPath() const;
    [[nodiscard]] QString templateText() const;
    void setTemplateText(const QString &text);
    [[nodiscard]] static QString defaultTemplate();
    [[nodiscard]] QString example() const;
    [[nodiscard]] bool splitRecordings() const;
    void setSplitRecordings(bool on);
    [[nodiscard]] QString formatNote() const;

    Q_INVOKABLE void showFolder() const;
    Q_INVOKABLE void chooseFolder() const;

Q_SIGNALS:
    void modelChanged();
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FollowedModel m_model;
};
