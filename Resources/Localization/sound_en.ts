<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message>
        <source>%1 Гц</source>
        <translation>%1 Hz</translation>
    </message>
    <message>
        <source>%1 кГц</source>
        <translation>%1 kHz</translation>
    </message>
    <message>
        <source>Натисніть клавіші…</source>
        <translation>Press the keys…</translation>
    </message>
    <message>
        <source>Не задано</source>
        <translation>Not set</translation>
    </message>
</context>
<context>
    <name>OutputPopover</name>
    <message>
        <source>Виводити звук на</source>
        <translation>Play sound on</translation>
    </message>
    <message>
        <source>AirPlay</source>
        <translation>AirPlay</translation>
    </message>
    <message>
        <source>Колонки й телевізори поруч</source>
        <translation>Speakers and TVs nearby</translation>
    </message>
</context>
<context>
    <name>NetworkSpeakersButton</name>
    <message>
        <source>Колонки й телевізори поруч</source>
        <translation>Speakers and TVs nearby</translation>
    </message>
</context>
<context>
    <name>SoundSettingsTab</name>
    <message>
        <source>Вихід</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Виводити звук на</source>
        <translation>Play sound on</translation>
    </message>
    <message>
        <source>AirPlay</source>
        <translation>AirPlay</translation>
    </message>
    <message>
        <source>Кнопка AirPlay відкриває список колонок і телевізорів поруч, які знайшов звуковий сервер. Виберіть там пристрій, і Velumora гратиме на ньому.</source>
        <translation>The AirPlay button opens the list of speakers and TVs nearby that the sound server has found. Choose a device there and Velumora plays on it.</translation>
    </message>
    <message>
        <source>Еквалайзер</source>
        <translation>Equalizer</translation>
    </message>
    <message>
        <source>Звучання</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Еквалайзер змінює лише те, що ви чуєте. Записи лишаються такими, як їх передає станція.</source>
        <translation>The equalizer changes only what you hear. Recordings stay as the station sends them.</translation>
    </message>
</context>
<context>
    <name>KeysSettingsTab</name>
    <message>
        <source>Глобальні гарячі клавіші</source>
        <translation>Global hot keys</translation>
    </message>
    <message>
        <source>Це робоче середовище не пропонує глобальних гарячих клавіш</source>
        <translation>This desktop offers no global shortcuts</translation>
    </message>
    <message>
        <source>Цю комбінацію вже зайняла інша програма</source>
        <translation>Another program already uses this combination</translation>
    </message>
    <message>
        <source>Ці клавіші працюють, навіть коли Velumora у фоні чи лише в треї. Клацніть поле й натисніть комбінацію з Ctrl, Alt або Super, а Backspace — щоб прибрати її. Медіаклавіші працюють і без цього: ▶︎⏸ вмикає радіо й ставить на паузу, ⏭ і ⏮ перемикають улюблені станції.</source>
        <translation>These keys work even when Velumora is in the background or only in the tray. Click a field and press a combination with Ctrl, Alt or Super, or Backspace to remove it. Media keys work without this: ▶︎⏸ plays and pauses the radio, ⏭ and ⏮ switch between favourite stations.</translation>
    </message>
</context>
<context>
    <name>HotKeyRecorder</name>
    <message>
        <source>Прибрати</source>
        <translation>Remove</translation>
    </message>
</context>
</TS>
