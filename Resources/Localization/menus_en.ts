<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message>
        <source>%1 хв</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 год</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>%1 год %2 хв</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>Вимкнено</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Власний</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Як у системі</source>
        <translation>As in the system</translation>
    </message>
    <message>
        <source>Як у системі (%1)</source>
        <translation>As in the system (%1)</translation>
    </message>
    <message>
        <source>Вибраний пристрій (зараз недоступний)</source>
        <translation>Chosen device (not available now)</translation>
    </message>
    <message>
        <source>Редагувати…</source>
        <translation>Edit…</translation>
    </message>
    <message>
        <source>Видалити станцію…</source>
        <translation>Delete Station…</translation>
    </message>
    <message>
        <source>Перемістити в теку</source>
        <translation>Move to Folder</translation>
    </message>
    <message>
        <source>Додати в теку</source>
        <translation>Add to Folder</translation>
    </message>
    <message>
        <source>Без теки</source>
        <translation>No Folder</translation>
    </message>
    <message>
        <source>Вибрати обкладинку…</source>
        <translation>Choose Picture…</translation>
    </message>
    <message>
        <source>Прибрати обкладинку</source>
        <translation>Remove Picture</translation>
    </message>
    <message>
        <source>Скопіювати адресу потоку</source>
        <translation>Copy Stream Address</translation>
    </message>
    <message>
        <source>Відкрити сайт станції</source>
        <translation>Open Station Website</translation>
    </message>
</context>
</TS>
