// The drag-and-drop texts: what a row writes, and how every text of a drop reads.
#include "Velumora/Model/DragPayload.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Parsed from lower case, while the written form is upper case. QUuid compares by value, so one
// constant serves both spellings.
const QUuid folderID = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));

TEST(DragPayloadTest, WritesThePrefixAndTheIdentifierAsTheyStand)
{
    // The identifier is appended without escaping, so its own colon stays and the text holds two.
    EXPECT_EQ(DragPayload::stationText(QStringLiteral("own:5f1c0c2e-9a8b-4c1d-8e2f-3a4b5c6d7e8f")),
              QStringLiteral("velumora-station:own:5f1c0c2e-9a8b-4c1d-8e2f-3a4b5c6d7e8f"));
    EXPECT_EQ(DragPayload::stationText(QStringLiteral("rb:ABC")), QStringLiteral("velumora-station:rb:ABC"));
    // QUuid's default text is lower case in braces. The payload needs capitals without braces, so
    // the format is fixed here.
    EXPECT_EQ(DragPayload::folderText(folderID), QStringLiteral("velumora-folder:1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
}

// An empty kind means the text must be refused, and the two identifiers are then not looked at.
// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct ReadCase {
    const char *name;
    QString text;
    std::optional<DragPayload::Kind> kind;
    QString station;
    QUuid folder;
};

class DragPayloadRead : public testing::TestWithParam<ReadCase> {};

TEST_P(DragPayloadRead, ReadsOnlyExactPrefixes)
{
    const ReadCase &c = GetParam();
    const auto payload = DragPayload::read(c.text);
    // After this check either both values are present or neither is. The early return then ends
    // the refused cases before any optional is dereferenced.
    ASSERT_EQ(payload.has_value(), c.kind.has_value()) << c.text.toStdString();
    if (!payload)
        return;
    EXPECT_EQ(payload->kind(), *c.kind);
    // Both identifiers are compared for either kind: a station must leave the folder null, and a
    // folder must leave the station empty.
    EXPECT_EQ(payload->stationID(), c.station);
    EXPECT_EQ(payload->folderID(), c.folder);
}

// Prefixes must match in case and stand at the very start. After the station prefix anything is
// accepted and kept as it is, even nothing or blanks. A folder needs a full UUID in either case
// with nothing around it, so braces are refused although QUuid itself can read them.
INSTANTIATE_TEST_SUITE_P(
    Texts, DragPayloadRead,
    testing::Values(
        ReadCase {"catalogStation", QStringLiteral("velumora-station:ua.hromadske"), DragPayload::station, QStringLiteral("ua.hromadske"), {}},
        ReadCase {"ownStation", QStringLiteral("velumora-station:own:5f1c0c2e-9a8b-4c1d-8e2f-3a4b5c6d7e8f"), DragPayload::station,
                  QStringLiteral("own:5f1c0c2e-9a8b-4c1d-8e2f-3a4b5c6d7e8f"), {}},
        ReadCase {"colonsBelongToTheIdentifier", QStringLiteral("velumora-station:rb:a:b:"), DragPayload::station, QStringLiteral("rb:a:b:"), {}},
        ReadCase {"emptyStationIdentifier", QStringLiteral("velumora-station:"), DragPayload::station, QString(), {}},
        ReadCase {"blanksAreKept", QStringLiteral("velumora-station: x "), DragPayload::station, QStringLiteral(" x "), {}},
        ReadCase {"folderUpperCase", QStringLiteral("velumora-folder:1B4E28BA-2FA1-11D2-883F-0016D3CCA427"), DragPayload::folder, QString(), folderID},
        ReadCase {"folderLowerCase", QStringLiteral("velumora-folder:1b4e28ba-2fa1-11d2-883f-0016d3cca427"), DragPayload::folder, QString(), folderID},
        ReadCase {"upperCasePrefix", QStringLiteral("VELUMORA-STATION:ua.hromadske"), std::nullopt, {}, {}},
        ReadCase {"capitalizedFolderPrefix", QStringLiteral("Velumora-folder:1B4E28BA-2FA1-11D2-883F-0016D3CCA427"), std::nullopt, {}, {}},
        ReadCase {"prefixNotAtTheStart", QStringLiteral(" velumora-station:ua.hromadske"), std::nullopt, {}, {}},
        ReadCase {"prefixWithoutColon", QStringLiteral("velumora-station"), std::nullopt, {}, {}},
        ReadCase {"folderNotAUuid", QStringLiteral("velumora-folder:not-a-uuid"), std::nullopt, {}, {}},
        ReadCase {"folderInBraces", QStringLiteral("velumora-folder:{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}"), std::nullopt, {}, {}},
        ReadCase {"folderWithTrailingText", QStringLiteral("velumora-folder:1B4E28BA-2FA1-11D2-883F-0016D3CCA427x"), std::nullopt, {}, {}},
        ReadCase {"folderTooShort", QStringLiteral("velumora-folder:1B4E28BA-2FA1-11D2-883F-0016D3CCA42"), std::nullopt, {}, {}},
        ReadCase {"folderEmpty", QStringLiteral("velumora-folder:"), std::nullopt, {}, {}},
        ReadCase {"plainText", QStringLiteral("Радіо Промінь"), std::nullopt, {}, {}},
        ReadCase {"address", QStringLiteral("https://example.org/stream"), std::nullopt, {}, {}},
        ReadCase {"emptyText", QString(), std::nullopt, {}, {}}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST(DragPayloadTest, SplitsADropIntoItsLinesInOrder)
{
    // CR LF counts as one break, and the empty line and the line of two blanks are dropped, which
    // leaves four texts. "nonsense" is kept because splitting does not judge whether a line can be
    // read.
    const QString drop = QStringLiteral("velumora-station:a\r\nnonsense\n\n  \nvelumora-folder:1B4E28BA-2FA1-11D2-883F-0016D3CCA427\nvelumora-station:b");
    const QStringList texts = DragPayload::texts(drop);
    // The size has to be right before the lines below index up to 3.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts.at(0), QStringLiteral("velumora-station:a"));
    EXPECT_EQ(texts.at(1), QStringLiteral("nonsense")) << "an unreadable line keeps its place";
    EXPECT_FALSE(DragPayload::read(texts.at(1)));
    EXPECT_EQ(DragPayload::read(texts.at(2))->folderID(), folderID);
    EXPECT_EQ(DragPayload::read(texts.at(3))->stationID(), QStringLiteral("b"));
    // An empty drop gives no texts at all, not one empty text.
    EXPECT_TRUE(DragPayload::texts(QString()).isEmpty());
    EXPECT_EQ(DragPayload::texts(QStringLiteral("velumora-station:x")), QStringList {QStringLiteral("velumora-station:x")});
    // A lone CR (old Mac text) and the Unicode breaks end a line too.
    for (const QString &lineBreak : {QStringLiteral("\r"), QStringLiteral("\u2028"), QStringLiteral("\u2029"), QStringLiteral("\f")})
        EXPECT_EQ(DragPayload::texts(QStringLiteral("velumora-station:a") + lineBreak + QStringLiteral("velumora-station:b")),
                  (QStringList {QStringLiteral("velumora-station:a"), QStringLiteral("velumora-station:b")}));
}

TEST(DragPayloadTest, WhatARowWritesReadsBack)
{
    // The identifiers cover a plain one, one with a colon and one with a Cyrillic letter between
    // two colons, since only the first colon of the text ends the prefix.
    for (const QString &id : {QStringLiteral("ua.hromadske"), QStringLiteral("own:5f1c0c2e-9a8b-4c1d-8e2f-3a4b5c6d7e8f"), QStringLiteral("rb:ж:1")})
        EXPECT_EQ(DragPayload::read(DragPayload::stationText(id))->stationID(), id);
    // The folder is written in capitals and read back to the same value.
    EXPECT_EQ(DragPayload::read(DragPayload::folderText(folderID))->folderID(), folderID);
}

} // namespace
