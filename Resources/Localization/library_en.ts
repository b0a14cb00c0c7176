<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message><source>Поп</source><translation>Pop</translation></message>
    <message><source>Хіти</source><translation>Hits</translation></message>
    <message><source>Рок</source><translation>Rock</translation></message>
    <message><source>Джаз</source><translation>Jazz</translation></message>
    <message><source>Блюз</source><translation>Blues</translation></message>
    <message><source>Новини</source><translation>News</translation></message>
    <message><source>Розмовне радіо</source><translation>Talk</translation></message>
    <message><source>Танцювальна</source><translation>Dance</translation></message>
    <message><source>Електроніка</source><translation>Electronic</translation></message>
    <message><source>Хаус</source><translation>House</translation></message>
    <message><source>Дип-хаус</source><translation>Deep House</translation></message>
    <message><source>Драм-н-бейс</source><translation>Drum and Bass</translation></message>
    <message><source>Джангл</source><translation>Jungle</translation></message>
    <message><source>Ліквід-фанк</source><translation>Liquid Funk</translation></message>
    <message><source>Ембієнт</source><translation>Ambient</translation></message>
    <message><source>Космос</source><translation>Space</translation></message>
    <message><source>Чилаут</source><translation>Chillout</translation></message>
    <message><source>Даунтемпо</source><translation>Downtempo</translation></message>
    <message><source>Лаунж</source><translation>Lounge</translation></message>
    <message><source>Релакс</source><translation>Relax</translation></message>
    <message><source>Легка музика</source><translation>Easy Listening</translation></message>
    <message><source>Інструментальна</source><translation>Instrumental</translation></message>
    <message><source>Еклектика</source><translation>Eclectic</translation></message>
    <message><source>Інді</source><translation>Indie</translation></message>
    <message><source>Ретро</source><translation>Retro</translation></message>
    <message><source>Українська музика</source><translation>Ukrainian Music</translation></message>
    <message><source>Класика</source><translation>Classical</translation></message>
    <message><source>Метал</source><translation>Metal</translation></message>
    <message><source>Альтернатива</source><translation>Alternative</translation></message>
    <message><source>Техно</source><translation>Techno</translation></message>
    <message><source>Транс</source><translation>Trance</translation></message>
    <message><source>Диско</source><translation>Disco</translation></message>
    <message><source>Хіп-хоп</source><translation>Hip-Hop</translation></message>
    <message><source>R&amp;B</source><translation>R&amp;B</translation></message>
    <message><source>Соул</source><translation>Soul</translation></message>
    <message><source>Фанк</source><translation>Funk</translation></message>
    <message><source>Реггі</source><translation>Reggae</translation></message>
    <message><source>Кантрі</source><translation>Country</translation></message>
    <message><source>Фолк</source><translation>Folk</translation></message>
    <message><source>Латиноамериканська</source><translation>Latin</translation></message>
    <message><source>Музика світу</source><translation>World Music</translation></message>
    <message><source>Саундтреки</source><translation>Soundtracks</translation></message>
    <message><source>Релігійне радіо</source><translation>Religious</translation></message>
    <message><source>Дитяче радіо</source><translation>Kids</translation></message>
    <message><source>Спорт</source><translation>Sports</translation></message>
    <message><source>%lld кбіт/с</source><translation>%lld kbps</translation></message>
</context>
</TS>
