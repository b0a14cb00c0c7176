#include "Velumora/App/Adapters/DialogPrompter.h"

#include "Support/QtPrinters.h"
#include "VelumoraCore/Localization.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the answer on the dialog once it is shown modally; the dialog blocks the test until then.
void answerNextDialog(std::function<void(QWidget *)> answer)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer = std::move(answer)] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start();
}

QPushButton *buttonNamed(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons())
        if (button->text() == text)
            return qobject_cast<QPushButton *>(button);
    return nullptr;
}

} // namespace

TEST(DialogPrompter, AnAlertShowsBothTextsWithOneButton)
{
    DialogPrompter prompter;
    QString text;
    QString informative;
    qsizetype buttons = 0;
    answerNextDialog([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_TRUE(box);
        text = box->text();
        informative = box->informativeText();
        buttons = box->buttons().size();
        box->buttons().first()->click();
    });
    prompter.alert(QStringLiteral("Додано станцій: 2"), QStringLiteral("Теки в улюблених: Вечір."));
    EXPECT_EQ(text, QStringLiteral("Додано станцій: 2"));
    EXPECT_EQ(informative, QStringLiteral("Теки в улюблених: Вечір."));
    EXPECT_EQ(buttons, 1);
}

TEST(DialogPrompter, AQuestionIsYesOnlyForItsFirstButton)
{
    DialogPrompter prompter;
    for (const bool accept : {true, false}) {
        QPushButton *defaultButton = nullptr;
        QString defaultText;
        answerNextDialog([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            ASSERT_TRUE(box);
            defaultButton = box->defaultButton();
            defaultText = defaultButton ? defaultButton->text() : QString();
            buttonNamed(box, accept ? QStringLiteral("Замінити") : QStringLiteral("Скасувати"))->click();
        });
        EXPECT_EQ(prompter.confirm(QStringLiteral("Замінити?"), QString(), QStringLiteral("Замінити"), QStringLiteral("Скасувати")), accept);
        EXPECT_EQ(defaultText, QStringLiteral("Скасувати")) << "Enter replaces nothing";
    }
}

TEST(DialogPrompter, TheSaveChooserSuggestsTheNameAndAddsTheSuffix)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DialogPrompter prompter;
    QString suggested;
    answerNextDialog([&](QWidget *dialog) {
        auto *chooser = qobject_cast<QFileDialog *>(dialog);
        ASSERT_TRUE(chooser);
        auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        suggested = name->text();
        chooser->setDirectory(folder.path());
        name->setText(QStringLiteral("Улюблені"));
        static_cast<QDialog *>(chooser)->accept();
    });
    const auto path = prompter.chooseSaveFile(QStringLiteral("Улюблені Velumora.m3u"), QStringLiteral("M3U (*.m3u)"), QStringLiteral("m3u"));
    EXPECT_EQ(suggested, QStringLiteral("Улюблені Velumora.m3u"));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, folder.filePath(QStringLiteral("Улюблені.m3u")));

    answerNextDialog([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    EXPECT_EQ(prompter.chooseSaveFile(QStringLiteral("x.json"), QStringLiteral("JSON (*.json)"), QStringLiteral("json")), std::nullopt);
}

// Qt's own texts of a chooser follow the interface language, also while it is open.
TEST(DialogPrompter, TheFileChoosersOwnTextsFollowTheInterfaceLanguage)
{
    const auto cancelText = [](QWidget *dialog) {
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        QPushButton *cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
        return cancel ? cancel->text().remove(QLatin1Char('&')) : QString();
    };
    const struct {
        const char *language;
        const char *cancel;
        const char *other;
        const char *otherCancel;
    } cases[] = {{"uk", "Скасувати", "en", "Cancel"}, {"en", "Cancel", "uk", "Скасувати"}};
    DialogPrompter prompter;
    for (const auto &c : cases) {
        ASSERT_TRUE(Localization::install(QLatin1String(c.language)));
        QString shown;
        QString switched;
        answerNextDialog([&](QWidget *dialog) {
            ASSERT_TRUE(qobject_cast<QFileDialog *>(dialog));
            shown = cancelText(dialog);
            Localization::install(QLatin1String(c.other));
            // The widgets hear of the new language through posted events; the check of switched
            // below reports a wait that ran out.
            (void)QTest::qWaitFor([&] { return cancelText(dialog) == QString::fromUtf8(c.otherCancel); }, 5000);
            switched = cancelText(dialog);
            qobject_cast<QDialog *>(dialog)->reject();
        });
        EXPECT_TRUE(prompter.chooseFiles(QStringLiteral("Виберіть файл"), QStringLiteral("M3U (*.m3u)"), false).isEmpty());
        EXPECT_EQ(shown, QString::fromUtf8(c.cancel)) << c.language;
        EXPECT_EQ(switched, QString::fromUtf8(c.otherCancel)) << c.language << " → " << c.other;
    }
    Localization::install(QStringLiteral("uk"));
}
