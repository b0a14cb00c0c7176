<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message>
        <source>Оберіть станцію</source>
        <translation>Choose a station</translation>
    </message>
    <message>
        <source>Ефір з’явиться тут</source>
        <translation>What is on air shows here</translation>
    </message>
    <message>
        <source>Підключення до %1…</source>
        <translation>Connecting to %1…</translation>
    </message>
    <message>
        <source>Буферизація…</source>
        <translation>Buffering…</translation>
    </message>
    <message>
        <source>Пауза · %1</source>
        <translation>Paused · %1</translation>
    </message>
    <message>
        <source>Таймер сну</source>
        <translation>Sleep timer</translation>
    </message>
    <message>
        <source>Таймер сну: після цього треку</source>
        <translation>Sleep timer: after this track</translation>
    </message>
    <message>
        <source>Таймер сну: о %1</source>
        <translation>Sleep timer: at %1</translation>
    </message>
    <message>
        <source>Скопійовано</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>Виводити звук на</source>
        <translation>Play sound on</translation>
    </message>
    <message>
        <source>Вийти</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Вимкнути таймер</source>
        <translation>Turn off timer</translation>
    </message>
    <message>
        <source>Відкрити Velumora</source>
        <translation>Open Velumora</translation>
    </message>
    <message>
        <source>Гучність</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Двічі клацніть, щоб скопіювати назву треку</source>
        <translation>Double-click to copy the track title</translation>
    </message>
    <message>
        <source>Журнал порожній</source>
        <translation>The log is empty</translation>
    </message>
    <message>
        <source>Записувати ефір</source>
        <translation>Record the broadcast</translation>
    </message>
    <message>
        <source>Записувати ефір (Shift+Ctrl+R)</source>
        <translation>Record the broadcast (Shift+Ctrl+R)</translation>
    </message>
    <message>
        <source>Зберегти цю пісню</source>
        <translation>Save this song</translation>
    </message>
    <message>
        <source>Зупинити запис</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>Зупинити запис (Shift+Ctrl+R)</source>
        <translation>Stop recording (Shift+Ctrl+R)</translation>
    </message>
    <message>
        <source>Куди виводити звук</source>
        <translation>Where the sound goes</translation>
    </message>
    <message>
        <source>Мої станції</source>
        <translation>My stations</translation>
    </message>
    <message>
        <source>Оберіть станцію нижче</source>
        <translation>Choose a station below</translation>
    </message>
    <message>
        <source>Після цього треку</source>
        <translation>After this track</translation>
    </message>
    <message>
        <source>Пісня зберігається до кінця</source>
        <translation>The song is being saved to its end</translation>
    </message>
    <message>
        <source>Скопіювати все</source>
        <translation>Copy all</translation>
    </message>
    <message>
        <source>Скопіювати назву треку</source>
        <translation>Copy track title</translation>
    </message>
    <message>
        <source>Тут з’являться підключення, переадресації, формати потоків, зміни треків і помилки.</source>
        <translation>Connections, redirects, stream formats, track changes and errors will appear here.</translation>
    </message>
    <message>
        <source>Що це за пісня?</source>
        <translation>What song is this?</translation>
    </message>
    <message>
        <source>Що це за пісня? (Shazam)</source>
        <translation>What song is this? (Shazam)</translation>
    </message>
    <message numerus="yes">
        <source>%n хв</source>
        <translation>
            <numerusform>%n min</numerusform>
            <numerusform>%n min</numerusform>
        </translation>
    </message>
    <message>
        <source>Скопіювати назву треку</source>
        <comment>menu</comment>
        <translation>Copy Track Title</translation>
    </message>
    <message>
        <source>Зупинити запис</source>
        <comment>menu</comment>
        <translation>Stop Recording</translation>
    </message>
    <message>
        <source>Записувати ефір</source>
        <comment>menu</comment>
        <translation>Record the Broadcast</translation>
    </message>
    <message>
        <source>Зберегти цю пісню</source>
        <comment>menu</comment>
        <translation>Save This Song</translation>
    </message>
    <message>
        <source>Що це за пісня?</source>
        <comment>menu</comment>
        <translation>What Song Is This?</translation>
    </message>
    <message>
        <source>Таймер сну</source>
        <comment>menu</comment>
        <translation>Sleep Timer</translation>
    </message>
    <message>
        <source>Запис поки що недоступний</source>
        <translation>Recording is not available yet</translation>
    </message>
</context>
</TS>
