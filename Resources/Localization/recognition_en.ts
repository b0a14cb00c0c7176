<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message><source>Не вдалося підготувати звук для служби розпізнавання.</source><translation>The sound could not be prepared for the recognition service.</translation></message>
    <message><source>Немає зв’язку зі службою розпізнавання. Перевірте інтернет і спробуйте ще раз.</source><translation>The recognition service cannot be reached. Check the internet connection and try again.</translation></message>
    <message><source>Служба розпізнавання не відповіла. Спробуйте трохи згодом.</source><translation>The recognition service did not answer. Try again a little later.</translation></message>
    <message><source>Слухаю…</source><translation>Listening…</translation></message>
    <message><source>Служба розпізнавання не прийняла ключ</source><translation>The recognition service did not accept the key</translation></message>
    <message><source>Розпізнавання не налаштоване</source><translation>Recognition is not set up</translation></message>
    <message><source>Введіть інший ключ доступу до служби розпізнавання. Решта програми працює як звичайно.</source><translation>Enter another access key for the recognition service. The rest of the program works as usual.</translation></message>
    <message><source>Щоб дізнаватися, що грає, введіть власний ключ доступу до служби розпізнавання. Кілька секунд звуку станції надсилаються цій службі.</source><translation>To find out what is playing, enter your own access key for the recognition service. A few seconds of the station’s sound are sent to this service.</translation></message>
    <message><source>Ключ доступу</source><translation>Access Key</translation></message>
    <message><source>Ключ доступу до служби розпізнавання</source><translation>Access key for the recognition service</translation></message>
    <message><source>Зберегти</source><translation>Save</translation></message>
    <message><source>Це не схоже на ключ: лише латинські літери, цифри й знаки, без пропусків.</source><translation>This does not look like a key: only Latin letters, digits and signs, without spaces.</translation></message>
    <message><source>Отримати ключ на сайті служби</source><translation>Get a Key on the Service’s Site</translation></message>
    <message><source>Служба розпізнавання зараз недоступна</source><translation>The recognition service is unavailable right now</translation></message>
    <message><source>Служба розпізнавання не впізнала цю пісню</source><translation>The recognition service did not recognize this song</translation></message>
    <message><source>Станція ще не грає</source><translation>The station is not playing yet</translation></message>
    <message><source>Для розпізнавання потрібно кілька секунд звуку. Спробуйте, коли станція заграє.</source><translation>Recognition needs a few seconds of sound. Try again once the station plays.</translation></message>
    <message><source>Спробувати ще</source><translation>Try Again</translation></message>
    <message><source>Що це за пісня? Спершу потрібен ключ служби розпізнавання</source><translation>What is this song? A key for the recognition service is needed first</translation></message>
</context>
</TS>
