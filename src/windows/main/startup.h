#pragma once
// The program's entry: application object, look, main window, message loop.
class QApplication;
class QIcon;

int RunTolvarB2B(int argc, char **argv);
// Qt's own texts in Turkish (Qt's translation "qtbase_tr" from its translations folder, and the
// few texts of Qt's dialogs it lacks); false when it is not installed, and Qt's texts stay English.
bool LoadQtTranslations(QApplication &app);
// The icon theme of Qt's own dialogs: the platform's, or Adwaita when the platform names none.
void UseIconTheme();
// The program's icon (the drawing of resources/icons/tolvar-b2b.svg) in the sizes 16 to 256.
QIcon ProgramIcon();
// What follows once the application object exists: the program's icon for every window, the look "Selvora" (the program goes on
// unstyled, after saying so, when it cannot be applied), the main window with its login, and the
// message loop. Returns the loop's exit code, or 0 when the login ended the program.
int RunApplication(QApplication &app);
