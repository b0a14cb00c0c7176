// Breaks one rule: a call by name, which a rename would not catch.
void present(QObject *window)
{
    QMetaObject::invokeMethod(window, "present");
}
