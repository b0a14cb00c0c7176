<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message><source>Velumora надсилає 12 секунд ефіру службі розпізнавання з вашим ключем доступу й показує знайдену пісню. Кнопка розпізнавання в плеєрі впізнає пісню будь-коли.</source><translation>Velumora sends 12 seconds of the broadcast to the recognition service with your access key and shows the song it finds. The recognize button in the player names a song at any time.</translation></message>
    <message><source>Velumora одразу перейде на вибрану мову, не перериваючи ні радіо, ні запису.</source><translation>Velumora switches to the chosen language at once, without interrupting the radio or a recording.</translation></message>
    <message><source>Відключити</source><translation>Disconnect</translation></message>
    <message><source>Відкрити параметри</source><translation>Open Settings</translation></message>
    <message><source>Гарячі клавіші й медіаклавіші</source><translation>Hot keys and media keys</translation></message>
    <message><source>Слухати / Пауза</source><translation>Play / Pause</translation></message>
    <message><source>Дозволити</source><translation>Allow</translation></message>
    <message><source>Дозвольте доступ на сторінці Last.fm у браузері…</source><translation>Allow access on the Last.fm page in your browser…</translation></message>
    <message><source>Дозвіл не потрібен</source><translation>No permission needed</translation></message>
    <message><source>Лишатися в треї, коли вікно закрите</source><translation>Keep running in the tray when the window is closed</translation></message>
    <message><source>Мова інтерфейсу</source><translation>Interface language</translation></message>
    <message><source>Мова</source><translation>Language</translation></message>
    <message><source>Надсилати треки на Last.fm</source><translation>Send tracks to Last.fm</translation></message>
    <message><source>Назва нового треку з кнопкою «Зберегти цю пісню» та повідомлення про записи за розкладом.</source><translation>The title of each new track with a “Save This Song” button, and notices about scheduled recordings.</translation></message>
    <message><source>Назву треку Velumora шукає в каталозі Apple Music: звідти обкладинка, альбом і пряме посилання. Інші дані не передаються.</source><translation>Velumora looks the track title up in the Apple Music catalogue for its cover, album and a direct link. Nothing else is sent.</translation></message>
    <message><source>Обкладинки й логотипи</source><translation>Covers and logos</translation></message>
    <message><source>Окремого дозволу не потребують: Velumora не стежить за клавіатурою, а лише отримує від системи вибрані комбінації.</source><translation>They need no permission of their own: Velumora does not watch the keyboard, it only receives the chosen combinations from the system.</translation></message>
    <message><source>Показувати логотипи станцій</source><translation>Show station logos</translation></message>
    <message><source>Про записи за розкладом</source><translation>About scheduled recordings</translation></message>
    <message><source>Про новий трек</source><translation>About a new track</translation></message>
    <message><source>Про трек Velumora сповіщає, коли її вікно не на передньому плані. У сповіщенні є кнопка «Зберегти цю пісню».</source><translation>Velumora tells you about a track when its window is not in front. The notification has a “Save This Song” button.</translation></message>
    <message><source>Прослухані треки з’являтимуться у вашій історії на Last.fm.</source><translation>The tracks you listen to will appear in your Last.fm history.</translation></message>
    <message><source>Підключено як %1</source><translation>Connected as %1</translation></message>
    <message><source>Підключити…</source><translation>Connect…</translation></message>
    <message><source>Розпізнавання пісень</source><translation>Song recognition</translation></message>
    <message><source>Розпізнавати пісні, коли станція не передає назв</source><translation>Recognize songs when a station sends no titles</translation></message>
    <message><source>Сайт</source><translation>Website</translation></message>
    <message><source>Система зараз не показує сповіщень Velumora.</source><translation>The system is not showing Velumora’s notifications right now.</translation></message>
    <message><source>Скроблінг на Last.fm</source><translation>Scrobbling to Last.fm</translation></message>
    <message><source>Сповіщення</source><translation>Notifications</translation></message>
    <message><source>Трей</source><translation>Tray</translation></message>
    <message><source>Трек потрапляє на Last.fm, коли ви прослухали його половину або 4 хвилини.</source><translation>A track reaches Last.fm once you have listened to half of it or 4 minutes.</translation></message>
    <message><source>Тут зібрано все, що Velumora просить у системи. Кожен дозвіл можна змінити будь-коли.</source><translation>Here is everything Velumora asks of the system. Each permission can be changed at any time.</translation></message>
    <message><source>У цій збірці Velumora немає ключа Last.fm, тож скроблінг вимкнено.</source><translation>This build of Velumora has no Last.fm key, so scrobbling is off.</translation></message>
    <message><source>Чекають на надсилання: %1</source><translation>Waiting to be sent: %1</translation></message>
    <message><source>Шукати обкладинки треків</source><translation>Look up track covers</translation></message>
    <message><source>Служба розпізнавання не приймає ключ, тому автоматичне розпізнавання вимкнено до наступного запуску.</source><translation>The recognition service does not accept the key, so automatic recognition is off until the next start.</translation></message>
    <message><source>Останнє розпізнавання не вдалося. Наступна спроба — за 10 хвилин.</source><translation>The last recognition failed. The next attempt is in 10 minutes.</translation></message>
    <message><source>На цьому робочому столі немає трею, тож коли вікно закрите, Velumora завершує роботу.</source><translation>This desktop has no tray, so Velumora quits when its window is closed.</translation></message>
    <message><source>Радіо гратиме далі, а Velumora лишиться в треї. Вікно повернеться, коли ви натиснете на її значок.</source><translation>The radio keeps playing and Velumora stays in the tray. The window comes back when you click its icon.</translation></message>
    <message><source>Коли вікно закрите, Velumora завершує роботу й радіо замовкає.</source><translation>When the window is closed, Velumora quits and the radio stops.</translation></message>
    <message><source>Дозволено</source><translation>Allowed</translation></message>
    <message><source>Ще не запитано</source><translation>Not asked yet</translation></message>
    <message><source>Заборонено</source><translation>Denied</translation></message>
    <message><source>Недоступно</source><translation>Unavailable</translation></message>
    <message><source>Немає зв’язку з Last.fm. Перевірте з’єднання з інтернетом і спробуйте ще раз.</source><translation>Cannot reach Last.fm. Check your internet connection and try again.</translation></message>
    <message><source>Last.fm не приймає ключ цієї збірки Velumora.</source><translation>Last.fm does not accept the key of this Velumora build.</translation></message>
    <message><source>Last.fm зараз не працює. Спробуйте пізніше.</source><translation>Last.fm is not working right now. Try again later.</translation></message>
    <message><source>Last.fm просить зачекати: забагато запитів. Спробуйте пізніше.</source><translation>Last.fm asks to wait: too many requests. Try again later.</translation></message>
    <message><source>Last.fm не підтвердив доступ. Спробуйте підключитися ще раз.</source><translation>Last.fm did not confirm access. Try connecting again.</translation></message>
    <message><source>Last.fm відхилив запит.</source><translation>Last.fm refused the request.</translation></message>
    <message><source>Last.fm не відповів</source><translation>Last.fm did not answer</translation></message>
</context>
</TS>
