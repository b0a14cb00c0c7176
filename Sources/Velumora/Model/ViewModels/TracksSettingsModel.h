#pragma once

// What the Tracks settings switch and show of the model: the cover lookup, the station logos,
// automatic song recognition and the warning of its lasting trouble, as plain values QML binds
// to. Each switch writes the model's own setting at once.
//
//     TracksSettingsModel { id: tracks; model: root.model }
//     Switch { checked: tracks.lookUpCovers; onToggled: tracks.lookUpCovers = checked }

#include "Velumora/Model/RecognitionTrouble.h"
#include "Velumora/Model/ViewModels/FollowedModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppModel;

class TracksSettingsModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Velumora/Model/AppModel.h")
    QML_ELEMENT

    Q_PROPERTY(AppModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool lookUpCovers READ lookUpCovers WRITE setLookUpCovers NOTIFY changed)
    Q_PROPERTY(bool showLogos READ showLogos WRITE setShowLogos NOTIFY changed)
    Q_PROPERTY(bool recognizeAutomatically READ recognizeAutomatically WRITE setRecognizeAutomatically NOTIFY changed)
    // The warning under the recognition note; empty without trouble.
    Q_PROPERTY(QString troubleText READ troubleText NOTIFY changed)

public:
    explicit TracksSettingsModel(QObject *parent = nullptr);

    // The warning for a trouble, translated at the current locale; empty for none.
    [[nodiscard]] static QString troubleTextFor(const std::optional<RecognitionTrouble> &trouble);

    [[nodiscard]] AppModel *model() const { return m_model; }
    void setModel(AppModel *model);

    [[nodiscard]] bool lookUpCovers() const;
    void setLookUpCovers(bool on);
    [[nodiscard]] bool showLogos() const;
    void setShowLogos(bool on);
    [[nodiscard]] bool recognizeAutomatically() const;
    void setRecognizeAutomatically(bool on);
    [[nodiscard]] QString troubleText() const;

Q_SIGNALS:
    void modelChanged();
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FollowedModel m_model;
};
