<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message><source>Шукати в історії</source><translation>Search History</translation></message>
    <message><source>Очистити…</source><translation>Clear…</translation></message>
    <message><source>Історія поки порожня</source><translation>No History Yet</translation></message>
    <message><source>Тут з’являться пісні, що звучали в ефірі, з посиланнями на Apple Music, Spotify і YouTube.</source><translation>Songs heard on air will appear here, with links to Apple Music, Spotify and YouTube.</translation></message>
    <message><source>Немає результатів для «%1»</source><translation>No Results for “%1”</translation></message>
    <message><source>Перевірте написання або спробуйте інший запит.</source><translation>Check the spelling or try a new search.</translation></message>
    <message><source>Показано 60 останніх днів. Давніші треки знайде пошук.</source><translation>The last 60 days are shown. A search finds older tracks.</translation></message>
    <message><source>Очистити історію?</source><translation>Clear History?</translation></message>
    <message><source>Усі треки зникнуть зі списку. Статистика станцій лишиться.</source><translation>All tracks will be removed from the list. Station statistics will remain.</translation></message>
    <message><source>Сьогодні</source><translation>Today</translation></message>
    <message><source>Учора</source><translation>Yesterday</translation></message>
    <message><source>Відкрити в Apple Music</source><translation>Open in Apple Music</translation></message>
    <message><source>Шукати в Spotify</source><translation>Search in Spotify</translation></message>
    <message><source>Шукати на YouTube</source><translation>Search on YouTube</translation></message>
    <message><source>Слухати станцію</source><translation>Play Station</translation></message>
    <message><source>Видалити з історії</source><translation>Remove from History</translation></message>
    <message><source>Впізнано через Shazam</source><translation>Recognized by Shazam</translation></message>
    <message><source>Знайти трек</source><translation>Find Track</translation></message>
    <message><source>Період</source><translation>Period</translation></message>
    <message><source>Тиждень</source><translation>Week</translation></message>
    <message><source>Місяць</source><translation>Month</translation></message>
    <message><source>Рік</source><translation>Year</translation></message>
    <message><source>Увесь час</source><translation>All Time</translation></message>
    <message><source>Статистики ще немає</source><translation>No Statistics Yet</translation></message>
    <message><source>Статистика з’явиться, щойно ви послухаєте радіо. Вона зберігається лише на цьому комп’ютері.</source><translation>Statistics will appear as soon as you listen to the radio. They are kept only on this computer.</translation></message>
    <message><source>Час слухання</source><translation>Listening Time</translation></message>
    <message><source>Станцій</source><translation>Stations</translation></message>
    <message><source>Треків</source><translation>Tracks</translation></message>
    <message><source>Хвилин на день</source><translation>Minutes per Day</translation></message>
    <message><source>Годин на місяць</source><translation>Hours per Month</translation></message>
    <message><source>Станції</source><translation>Stations</translation></message>
    <message><source>Виконавці</source><translation>Artists</translation></message>
    <message><source>Станції ще не передали назв треків</source><translation>Stations have not sent any track names yet</translation></message>
    <message><source>Скинути статистику…</source><translation>Reset Statistics…</translation></message>
    <message><source>Скинути статистику?</source><translation>Reset Statistics?</translation></message>
    <message><source>Скинути</source><translation>Reset</translation></message>
    <message><source>Час слухання за всі дні зникне. Історія треків лишиться.</source><translation>Listening time for all days will be removed. The track history will remain.</translation></message>
    <message numerus="yes"><source>%n треків</source><translation><numerusform>%n track</numerusform><numerusform>%n tracks</numerusform></translation></message>
    <message numerus="yes"><source>%n разів</source><translation><numerusform>%n time</numerusform><numerusform>%n times</numerusform></translation></message>
</context>
</TS>
