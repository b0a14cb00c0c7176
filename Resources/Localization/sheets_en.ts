<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="uk_UA">
<context>
    <name>Velumora</name>
    <message><source>Адреса потоку, плейлиста (M3U, PLS) або HLS.</source><translation>The address of a stream, a playlist (M3U, PLS) or HLS.</translation></message>
    <message><source>Адреса</source><translation>Address</translation></message>
    <message><source>Зберегти як станцію…</source><translation>Save as Station…</translation></message>
    <message><source>Нова станція</source><translation>New Station</translation></message>
    <message><source>Редагувати станцію</source><translation>Edit Station</translation></message>
    <message><source>Назва</source><translation>Name</translation></message>
    <message><source>Наприклад, Orbalune</source><translation>For example, Orbalune</translation></message>
    <message><source>Адреси потоку</source><translation>Stream Addresses</translation></message>
    <message><source>Підійде адреса потоку, плейлиста (M3U, PLS) або HLS. Якщо перша не відповідає, Velumora перейде на наступну.</source><translation>A stream, playlist (M3U, PLS) or HLS address will do. If the first one does not answer, Velumora moves on to the next.</translation></message>
    <message><source>Потік</source><translation>Stream</translation></message>
    <message><source>Дзеркало %lld</source><translation>Mirror %lld</translation></message>
    <message><source>Додати дзеркало</source><translation>Add Mirror</translation></message>
    <message><source>Не вказано</source><translation>Not Specified</translation></message>
    <message><source>Перевірити потік</source><translation>Check Stream</translation></message>
    <message><source>Перевіряю…</source><translation>Checking…</translation></message>
    <message><source>Працює</source><translation>Works</translation></message>
</context>
</TS>
