<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message><source>Відкрити теку</source><translation>Open Folder</translation></message>
    <message><source>Запис за розкладом…</source><translation>Scheduled Recording…</translation></message>
    <message><source>Записується зараз</source><translation>Recording Now</translation></message>
    <message><source>Розклад</source><translation>Schedule</translation></message>
    <message><source>Записів ще немає</source><translation>No Recordings Yet</translation></message>
    <message><source>Натисніть кнопку запису в плеєрі (Shift+Ctrl+R), щоб записувати ефір. «Зберегти цю пісню» (Ctrl+S) збереже трек, що грає, від самого початку.</source><translation>Press the record button in the player (Shift+Ctrl+R) to record the broadcast. “Save This Song” (Ctrl+S) saves the track on air from its very beginning.</translation></message>
    <message><source>Відкрити</source><translation>Open</translation></message>
    <message><source>Показати в теці</source><translation>Show in Folder</translation></message>
    <message><source>Перемістити в Кошик</source><translation>Move to Trash</translation></message>
    <message><source>Записано за розкладом</source><translation>Recorded on schedule</translation></message>
    <message><source>Завершився запис за розкладом</source><translation>Scheduled recording finished</translation></message>
    <message><source>Запис ефіру</source><translation>Broadcast recording</translation></message>
    <message><source>Зупинити</source><translation>Stop</translation></message>
    <message><source>Зберігається пісня, що грає</source><translation>Saving the song on air</translation></message>
    <message><source>За розкладом, до %1</source><translation>Scheduled, until %1</translation></message>
    <message><source>Записується</source><translation>Recording</translation></message>
    <message><source>Увімкнено</source><translation>Enabled</translation></message>
    <message><source>Щодня</source><translation>Every day</translation></message>
    <message><source>Запис не перенесено в Кошик</source><translation>The recording was not moved to the Trash</translation></message>
    <message><source>Куди зберігати записи.</source><translation>Where to save recordings.</translation></message>
    <message><source>Вибрати</source><translation>Choose</translation></message>
    <message numerus="yes"><source>%n записів</source><translation><numerusform>%n recording</numerusform><numerusform>%n recordings</numerusform></translation></message>
    <message><source>Тека для записів</source><translation>Recordings folder</translation></message>
    <message><source>Змінити…</source><translation>Change…</translation></message>
    <message><source>Назви файлів</source><translation>File Names</translation></message>
    <message><source>Шаблон</source><translation>Template</translation></message>
    <message><source>Приклад: %1</source><translation>Example: %1</translation></message>
    <message><source>Окремий файл для кожного треку</source><translation>A separate file for each track</translation></message>
    <message><source>Файл закінчується саме там, де станція оголошує наступний трек.</source><translation>A file ends exactly where the station announces the next track.</translation></message>
    <message><source>Формат</source><translation>Format</translation></message>
    <message><source>Зберігати як</source><translation>Save as</translation></message>
    <message><source>Як у потоці (MP3 або AAC)</source><translation>As streamed (MP3 or AAC)</translation></message>
    <message><source>AAC, 256 кбіт/с</source><translation>AAC, 256 kbit/s</translation></message>
    <message><source>Apple Lossless (ALAC)</source><translation>Apple Lossless (ALAC)</translation></message>
    <message><source>FLAC</source><translation>FLAC</translation></message>
    <message><source>Точна копія того, що надсилає станція: без перекодування й без втрат.</source><translation>An exact copy of what the station sends: no re-encoding, no loss.</translation></message>
    <message><source>Звук перекодовується: файли можуть бути більшими, а якість не стане кращою, ніж у потоці.</source><translation>The sound is re-encoded: files may be larger, and the quality will not be better than the stream’s.</translation></message>
    <message><source>станція</source><translation>station</translation></message>
    <message><source>виконавець і назва треку</source><translation>artist and track title</translation></message>
    <message><source>виконавець</source><translation>artist</translation></message>
    <message><source>назва треку</source><translation>track title</translation></message>
    <message><source>дата</source><translation>date</translation></message>
    <message><source>час</source><translation>time</translation></message>
    <message><source>номер файлу в записі</source><translation>file number in the recording</translation></message>
    <message><source>Скісна риска (/) створює теку.</source><translation>A slash (/) makes a folder.</translation></message>
    <message><source>Редагувати розклад</source><translation>Edit Schedule</translation></message>
    <message><source>Повторювати щотижня</source><translation>Repeat weekly</translation></message>
    <message><source>Дні</source><translation>Days</translation></message>
    <message><source>Початок</source><translation>Start</translation></message>
    <message><source>Тривалість</source><translation>Duration</translation></message>
    <message><source>Коротше</source><translation>Shorter</translation></message>
    <message><source>Довше</source><translation>Longer</translation></message>
    <message><source>Запис іде, коли Velumora відкрита (можна й лише в треї), а комп’ютер не спить. Те, що ви слухаєте в цей час, не зміниться.</source><translation>Recording runs while Velumora is open (in the tray alone is enough) and the computer is awake. What you listen to at that time does not change.</translation></message>
    <message><source>Цей час уже минув.</source><translation>This time has already passed.</translation></message>
    <message><source>Попередній місяць</source><translation>Previous month</translation></message>
    <message><source>Наступний місяць</source><translation>Next month</translation></message>
    <message><source>Година</source><translation>Hour</translation></message>
    <message><source>Хвилина</source><translation>Minute</translation></message>
</context>
</TS>
