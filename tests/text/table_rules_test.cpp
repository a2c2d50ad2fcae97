// The checker of the built-in text tables of English, Spanish, Brazilian
// Portuguese and Italian: key sets and order, the texts whose exact form the
// windows rely on, blanks and line breaks against the English row, each
// table's character repertoire, rows that must repeat another row, rows that
// must stay empty or English, and the web-address rows. It reads the tables
// as compiled into the program, so a fault in the table files or in their
// compilation fails here. The expectations are data; one loop applies them.
//
// The last test makes sure that every key the program's sources look up with
// a literal exists in every table that has to answer it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/text/catalogue_keys.h"
#include "text/built_in_text_tables.h"
#include "text/language.h"
#include "text/text_table_file.h"

namespace folivant {
namespace {

using testing::kCatalogueKeys;
using testing::kKeysOnlyInEnglishAndSpanish;

// One exact expectation: the row `key` of a table must hold `text` byte for byte. Both views point
// at string literals, so the arrays of these rows can be copied or viewed without any thought to
// lifetime.
struct QuotedRow {
  // Written in capitals as in the table, because QuotedTextsAreExact looks it up in a map that
  // tells upper and lower case apart.
  std::string_view key;
  // Blanks at either end and CR LF pairs belong to the expected text. " (LOADING)" without its
  // first blank would no longer match.
  std::string_view text;
};

// Texts quoted word for word, per language.
const QuotedRow kEnglishQuoted[] = {
    {"ERROR", "Error"},
    {"MSGBOXPRESENTATION_OPENING", "This file has been created as a slideshow, do you want to start it now? You will be able to stop it pressing "},
    {"MSGBOXSTARTPRESENTATION", "Start Slideshow"},
    {"FRMPDF_PDFTOHTMLNECCESARY", "It has not found pdftohtml.exe and it is necessary to process the pdf file, select its path if it is installed"},
    {"FRMSEARCH_CLEARRATINGS", "Delete ratings"},
    {"FRMSEARCH_CLEARRATINGSASK", "Are you sure you want to delete all ratings?"},
    {"NEW_FOLIVANT_VERSION_TITLE", "New Folivant version"},
    {"FRMMSGBOX_NOMOREFILES", "There are no more files"},
    {"FRMMSGBOX_NOPAGES", "No files found, check the source folder selected"},
    {"FRMMSGBOX_NOPAGES2", "Check the folder selected"},
    {"FRMMSGBOX_PAGENOTVALID", "Input image number is not valid"},
    {"FRMMSGBOX_UNITNOTAVAILABLE", "Unit not available"},
    {"FRMMSGBOX_FILESNOTADDED", "You have not added any file"},
    {"FRMMSGBOX_NOTSUPPORTEDFILE", "Not Supported file or wrong extension"},
    {"FRMMSGBOX_WINRARNECCESARY", "It has not found rar.exe and it is necessary to create the cbr file, select its path if it is installed"},
    {"FRMMSGBOX_FILEALREADYEXISTS", "You cannot overwrite this file because it is opened"},
    {"FRMMSGBOX_DELETEFILETOOVERWRITE", "Overwrite this file?"},
    {"FRMMSGBOX_NOTFOUND", " not found"},
    {"FRMMSGBOX_NOTCBRCBZFILE", "The extension has to be .cbz or .cbr"},
    {"FRMMSGBOX_NOPAGESINCOMPRFILE", "It has not been found any image in compressed file"},
    {"FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED", "It has not been found any image in compressed file\r\nThere are other compressed files inside this file, maybe you need to decompress them before"},
    {"FRMMSGBOX_PASSWORDNOTMATCH", "Passwords typed do not match"},
    {"FRMMSGBOX_FILECANNOTBEREAD", "File cannot be read"},
    {"FRMMSGBOX_ERRORSAVINGFILE", "Error saving rotated image"},
    {"FRMMSGBOX_READONLYFILE", "Read only file"},
    {"FRMMSGBOX_OVERWRITEBOOKMARK", "Overwrite bookmark "},
    {"FRMMSGBOX_NOTSUPPORTEDFILETOSAVE2", "This type of file cannot be saved"},
    {"FRMMSGBOX_WINAMPNOTOPENED", "Cannot connect to Winamp/Media Player/Spotify, maybe they are not opened"},
    {"WRONG_PASSWORD", "Wrong Password"},
    {"UNKNOWN_FORMAT", "Unknown file format"},
    {"FRMMAIN_AUTOSAVEROTATED", "Autosave rotated images (not contained in compressed files)"},
    {"FRMMSGBOX_RESAVEIMAGES", "Are you sure? Rotated images will be automatically overwritten with the current quality configuration"},
    {"FRMMSGBOX_RENAMEDFILEALREDYEXIST", "New file name already exists"},
    {"FRMMSGBOX_SOMERENAMEDFILEALREDYEXIST", "Some of the new file names already exists"},
    {"FRMMSGBOX_FULLSCREENMULTIMONITOR", "This setting has only effect for more than one monitor"},
    {"FRMMSGBOX_OVERWRITEFAVORITE", "Overwrite favorite folder"},
    {"FRMPDF_PDFTOHTMLNECCESARY2", "pdftohtml.exe not found. It is available to download on the above link"},
    {"FRMPDF_PDFTOHTMLNECCESARY3", "pdftohtml.exe not found"},
    {"FRMPDF_NOIMAGESEXTRACTED", "It could not process images from the pdf file"},
    {"FRMPDF_CANCELLING", "Cancelling..."},
    {"FRMMSGBOX_WINRARNECCESARY2", "rar.exe not found"},
    {"FRMPDF_7ZIPNECCESARY2", "7z*.exe not found"},
    {"FRMMSGBOX_TRYME", "Try Me!"},
    {"FRMPPREVIEW_INFINITE_LOOP", "Infinite \r\nloop"},
    {"FRMPREVIEW_COMMONT_INTERVAL", "Common \r\nInterval"},
    {"FRM1_TITLELOADING", " (LOADING)"},
    {"FRM1_TITLEROTATING", " (ROTATING)"},
    {"FRM1_MENU_FILE", "File   "},
    {"FRM1_MENU_SIZE", " Image "},
    {"FRM1_MENU_HELP", "Info  "},
    {"FRMPDF_LABELPROGRESO", "Images found: "},
    {"FRMPDF_LABELPROGRESO2", "Postprocessing "},
    {"FRMPDF_EXTRACTINGFROM", "Processing images from "},
    {"FRMSEARCH_FILESFOUND", "file(s) found"},
    {"FRMSEARCH_LABELORDENAR", "Sort results "},
    {"FRM1_MENU_ASKRATING_INFO1", "Rate: "},
    {"FRMSELECTFILES_SOURCE", " Source "},
    {"FRMSELECTFILES_LIST", " File list "},
    {"FRMCREATEFILE_CREATING", "Creating "},
    {"FRMCREATEFILE_ADDING", "Adding "},
    {"FRMCREATEFILE_ERROR", "Error creating "},
    {"FRMCREATEFILE_CREATED", " created successfully"},
    {"FRMPROGRESOIMPRESION_SENDINGTOPRINTER", "Sending to printer "},
    {"FRMPROGRESOEXTRAER_EXTRACTING", "Extracting "},
    {"FRMPROGRESOEXTRAER_TO", " to "},
    {"FRMPROGRESOEXTRAER_ALLCOPIED", "Images successfully extracted to "},
    {"FRMSTATS_1", "Using Folivant since: "},
    {"FRMSTATS_2", "Number of opened Sessions: "},
    {"FRMSTATS_3", "Minutes opened: "},
    {"FRMSTATS_4", "Number of opened Cb* files: "},
    {"FRMSTATS_5", "Number of opened folders: "},
    {"FRMSTATS_6", "Number of opened PDF files: "},
    {"FRMSTATS_7", "Number printed images: "},
    {"FRMSTATS_8", "Number extracted images: "},
    {"FRMSTATS_9", "Number of created Cb* files: "},
    {"RIGHTCLICKTOCONFIGURE", ". Rigth click to configure"},
    {"FRM1_MENU_ABOUT", "About Folivant..."},
    {"FRM1_MENU_ALWAYSONTOP", "Folivant always on top"},
    {"FRM1_MENU_ASSOCIATECBRCBZ", "Associate Folivant with cbz, cbr, cba, cb7 files"},
    {"FRM1_MENU_ASSOCIATEIMAGES", "Associate Folivant with jpeg, bmp, png, tif files"},
    {"FRM1_MENU_ASSOCIATEALL", "Associate Folivant with all known files"},
    {"FRM1_MENUINITFULLSCREEN", "Start Folivant in full screen"},
    {"FRM1POPUP_ALWAYSONTOP", "Folivant always on top"},
    {"FRMPDF_LABELPDFTOHTMLINFO", "Opening images from PDF feature is a Beta versión. Folivant act as interface to execute and manage output files of the open source application PDFtoHTML. In this manner, it is able to extract only some images of some pdf files, and its performance and efficiency is due to PDFtoHTML. You must download PDFtoHTML to use this feature:"},
    {"FRMPACK_PDFTOHTMLDESC", "PDFtoHTML: It allows Folivant to open images from PDF files:"},
    {"FRMPACK_PDFCREATOR", "PDFCreator: It allows Folivant to create PDF´s files printing to a virtual PDFs printer:"},
    {"FRM4_DESCRIPTION3", "Folivant Website (Check new versions):"},
    {"FRM4_FACEBOOKLINK", "Follow Folivant on Facebook to discover news, tips.."},
    {"FRMFILEINFO_DONOTADDBANNER", "Do not add Folivant banner when this file is opened by other applications"},
    {"FRMSEARCH_STARTMANAGECB", "Open this dialog on Folivant startup"},
    {"OK", "OK"},
    {"CANCEL", "Cancel"},
    {"STOP", "Stop"},
    {"CLOSE", "Close"},
    {"FRM1_MENU_LANGUAGE", "Language"},
    {"FRM1_MENU_OPENCOMPRESSEDFILE", "Open cbz, cbr, cba, cb7, zip, rar, ace, 7z"},
    {"FRM1_MENU_FILTERAPPLYBLACKWHITE", "Black&White"},
    {"RENAMEALLSUFFIX", "Fill prefix to rename all (prefix_01)"},
    {"FRMSEARCH_RATING1", "Not seen"},
    {"FRMSEARCH_RATING2", "Started"},
    {"FRMSEARCH_RATING3", "Finished"},
    {"FRMSEARCH_RATING4", "Bad"},
    {"FRMSEARCH_RATING5", "Regular"},
    {"FRMSEARCH_RATING6", "Good"},
    {"FRMSEARCH_RATING7", "Very good"},
    {"FRMSEARCH_RATING8", "Excellent"},
    {"FRMSEARCH_ORDENAR1", "By name"},
    {"FRMSEARCH_ORDENAR2", "By rating"},
    {"FRMSEARCH_ORDENAR3", "First started and not seen"},
    {"FRMMOUSECONFIG_OPTION1", "Next image"},
    {"FRMMOUSECONFIG_OPTION2", "Previous image"},
    {"FRMMOUSECONFIG_OPTION3", "Move image"},
    {"FRMMOUSECONFIG_OPTION4", "Line Jump"},
    {"FRMMOUSECONFIG_OPTION5", "Popup menu"},
    {"FRMMOUSECONFIG_OPTION6", "Zoom in"},
    {"FRMMOUSECONFIG_OPTION7", "Zoom out"},
    {"FRMMOUSECONFIG_OPTION8", "Not used"},
    {"FRMMOUSECONFIG_OPTION9", "Move to click"},
    {"FRMIMPRIMIR_PRINTINPUTPAGES", "Print these images in this order: (W,X,Y-Z,..)"},
    {"FRMSEARCH_ORDENAR4", "By file size"},
    {"FRMSEARCH_ORDENAR5", "By file date"},
};

// Several of these rows are tied to the rules in AllRules. "Archivo" has no closing blanks where
// the English "File   " has three, so FRM1_MENU_FILE must stay in the Spanish form_exceptions as
// long as this text stands.
const QuotedRow kSpanishQuoted[] = {
    {"FRM1_MENU_FILE", "Archivo"},
    {"FRM1_MENU_ACTION", "Acciones"},
    {"FRM1_MENU_SIZE", " Imagen "},
    {"FRM1_MENU_MENUCONFIG", "Configuración"},
    {"FRM1_MENU_HELP", "Info  "},
    {"FRM1_MENU_LANGUAGE", "Idioma"},
    {"FRMMAIN_USEEXIFORIENTATION", "Rotar automáticamente según datos EXIF"},
    {"FRMSTATS_8", "Número de imágenes extraídas: "},
    {"FRMSTATS_9", "Número de archivos cb* creados: "},
    {"RIGHTCLICKTOCONFIGURE", ". Botón Derecho para configurar"},
    {"FRMPPREVIEW_INFINITE_LOOP", "Bucle \r\ninfinito"},
    {"FRMPREVIEW_COMMONT_INTERVAL", "Intervalo \r\ncomún"},
    {"FRM1_TITLELOADING", " (CARGANDO)"},
    {"FRM1_TITLEROTATING", " (GIRANDO)"},
    {"FRMPDF_LABELPROGRESO", "Imágenes procesadas: "},
    {"FRMPDF_LABELPROGRESO2", "Postprocesando "},
    {"FRMPDF_EXTRACTINGFROM", "Procesando imágenes de "},
    {"FRMSEARCH_LABELORDENAR", "Ordenar resultados "},
    {"FRM1_MENU_ASKRATING_INFO1", "Puntuar: "},
    {"FRMSELECTFILES_SOURCE", " Fuente "},
    {"FRMSELECTFILES_LIST", " Lista de archivos "},
    {"FRMCREATEFILE_CREATING", "Creando "},
    {"FRMCREATEFILE_ADDING", "Añadiendo "},
    {"FRMCREATEFILE_ERROR", "Error creando "},
    {"FRMCREATEFILE_CREATED", " creado satisfactoriamente"},
    {"FRMPROGRESOIMPRESION_SENDINGTOPRINTER", "Enviando a impresora "},
    {"FRMPROGRESOEXTRAER_EXTRACTING", "Extrayendo "},
    {"FRMPROGRESOEXTRAER_TO", " a "},
    {"FRMPROGRESOEXTRAER_ALLCOPIED", "Imágenes satisfactoriamente extraídas a "},
    {"FRMSTATS_2", "Número de sesiones abiertas: "},
    {"FRMSTATS_3", "Minutos abierto: "},
    {"FRMSTATS_4", "Número de archivos Cb* abiertos: "},
    {"FRMSTATS_5", "Número de carpetas abiertas: "},
    {"FRMSTATS_6", "Número de archivos PDF abiertos: "},
    {"FRMSTATS_7", "Número de imágenes impresas: "},
    {"FRM1_MENU_ABOUT", "Acerca de Folivant..."},
    {"FRM1_MENU_ALWAYSONTOP", "Folivant siempre encima"},
    {"FRM1_MENU_ASSOCIATECBRCBZ", "Asociar archivos cbz, cbr, cba, cb7 a Folivant"},
    {"FRM1_MENU_ASSOCIATEIMAGES", "Asociar archivos jpeg, bmp, png, tif a Folivant"},
    {"FRM1_MENU_ASSOCIATEALL", "Asociar todas las extensiones conocidas a Folivant"},
    {"FRM1_MENUINITFULLSCREEN", "Iniciar Folivant en pantalla completa"},
    {"FRM1POPUP_ALWAYSONTOP", "Folivant siempre encima"},
    {"FRMPDF_LABELPDFTOHTMLINFO", "La función de extraer PDF es una versión Beta. Folivant actúa como interfaz para ejecutar y gestionar ficheros de salida de la aplicación Open Source PDFtoHTML. Así es capaz de extraer sólo algunas imágenes de algunos archivos pdf y su rendimiento y eficancia es debida a PDFtoHTML. Es necesario descargar PDFtoHTML para usar esta función:"},
    {"FRMPACK_PDFTOHTMLDESC", "PDFtoHTML: Permite a Folivant abrir imágenes de archivos PDF:"},
    {"FRMPACK_PDFCREATOR", "PDFCreator: Permite a Folivant crear PDF´s imprimiendo a una impresora virtual de PDF´s:"},
    {"FRM4_DESCRIPTION3", "Folivant Web (Comprueba nuevas versiones):"},
    {"FRM4_FACEBOOKLINK", "Sigue Folivant en Facebook para descubrir noticias, trucos.."},
    {"NEW_FOLIVANT_VERSION_TITLE", "Nueva versión de Folivant"},
    {"FRMFILEINFO_DONOTADDBANNER", "No añadir banner de Folivant cuando este archivo sea abierto por otras aplicaciones"},
    {"FRMSTATS_1", "Usando Folivant desde: "},
    {"FRMSEARCH_STARTMANAGECB", "Abrir esta ventana al iniciar Folivant"},
    {"MSGBOXPRESENTATION_OPENING", "Este fichero se ha creado como una presentación. ¿Quieres empezar la presentación ahora? Podrás pararla pulsando la tecla "},
    {"MSGBOXSTARTPRESENTATION", "Comenzar Presentación"},
    {"FRMMSGBOX_NOMOREFILES", "No hay más archivos"},
    {"FRMMSGBOX_NOPAGES", "No se ha encontrado ninguna imagen, revise el directorio seleccionado"},
    {"FRMMSGBOX_NOPAGES2", "Revise el directorio seleccionado"},
    {"FRMMSGBOX_PAGENOTVALID", "Imagen introducida no válida"},
    {"FRMMSGBOX_UNITNOTAVAILABLE", "Unidad no disponible"},
    {"FRMMSGBOX_FILESNOTADDED", "No ha añadido ningún fichero para visualizar"},
    {"FRMMSGBOX_NOTSUPPORTEDFILE", "Archivo no valido o extensión incorrecta"},
    {"FRMMSGBOX_WINRARNECCESARY", "No se ha encontrado el rar.exe y es necesario para crear el cbr, selecciona su ruta si está instalado"},
    {"FRMMSGBOX_WINRARNECCESARY2", "rar.exe no encontrado"},
    {"FRMMSGBOX_FILEALREADYEXISTS", "No se puede sobreescribir el fichero porque está abierto"},
    {"FRMMSGBOX_DELETEFILETOOVERWRITE", "¿Sobreescribir este fichero?"},
    {"FRMMSGBOX_NOTFOUND", " no encontrado"},
    {"FRMMSGBOX_NOTCBRCBZFILE", "La extensión tiene que ser .cbz o .cbr"},
    {"FRMMSGBOX_NOPAGESINCOMPRFILE", "No se ha encontrado ninguna imagen en el archivo comprimido"},
    {"FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED", "No se ha encontrado ninguna imagen en el archivo comprimido\r\nHay otros ficheros comprimidos dentro de este fichero, quizás necesites descomprimirlos primero"},
    {"FRMMSGBOX_PASSWORDNOTMATCH", "Las contraseñas escritas no coinciden"},
    {"FRMMSGBOX_FILECANNOTBEREAD", "No se puede leer el archivo"},
    {"FRMMSGBOX_ERRORSAVINGFILE", "Error guardando imagen girada"},
    {"FRMMSGBOX_READONLYFILE", "Archivo de sólo lectura"},
    {"FRMMSGBOX_OVERWRITEBOOKMARK", "¿Sobrescribir bookmark "},
    {"FRMMSGBOX_NOTSUPPORTEDFILETOSAVE2", "Este tipo de archivo no se puede guardar"},
    {"FRMMSGBOX_WINAMPNOTOPENED", "No es posible conectar con Winamp/Media Player/Spotify, puede que no esté abierto"},
    {"FRMMSGBOX_RESAVEIMAGES", "¿Estás seguro? Imágenes rotadas se sobreescribirán con la actual configuración de calidad de guardado"},
    {"FRMMSGBOX_RENAMEDFILEALREDYEXIST", "El nuevo nombre de fichero ya existe"},
    {"FRMMSGBOX_SOMERENAMEDFILEALREDYEXIST", "Algunos de los nombres nuevos ya existían"},
    {"FRMMSGBOX_TRYME", "¡Pruébame!"},
    {"FRMMSGBOX_FULLSCREENMULTIMONITOR", "Esa configuración sólo tiene efecto para más de un monitor"},
    {"FRMMSGBOX_OVERWRITEFAVORITE", "¿Sobreescribir carpeta favorita"},
    {"FRM1_MENU_EXIT", "Salir"},
};

// Some texts here are also bound by `repeats` and `form_exceptions` of the same language, so
// change them together. FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED, for one, holds the same
// sentence as FRMMSGBOX_NOPAGESINCOMPRFILE and has no CR LF where the English row has one. The two
// NEW_FOLIVANT_VERSION rows name no web address in this language, which is why they are quoted
// whole here and do not appear in kAddressRows.
const QuotedRow kPortugueseQuoted[] = {
    {"FRM1_MENU_FILE", "Arquivo"},
    {"FRM1_MENU_ACTION", "Ações  "},
    {"FRM1_MENU_SIZE", "Imagem "},
    {"FRM1_MENU_MENUCONFIG", "Configuração"},
    {"FRM1_MENU_HELP", "Ajuda "},
    {"FRM1_MENU_LANGUAGE", "Idioma"},
    {"TURNIMAGETOOLTIPBOX", "Girar no sentido horário"},
    {"ALTERNATIVE", "alternativa"},
    {"FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED", "Não foi encontrada nenhuma imagem no arquivo comprimido"},
    {"NEW_FOLIVANT_VERSION", "Há uma nova versão do Folivant, você quer baixá-lo?"},
    {"NEW_FOLIVANT_VERSION_CLOSEDOWN", "Há uma nova versão do Folivant, você quer baixá-lo?"},
    {"EXIT", "Fechar Folivant"},
    {"FRM1_MENU_ABOUT", "Sobre Folivant..."},
    {"FRM1_MENU_ALWAYSONTOP", "Folivant sempre visível"},
    {"FRM1_MENU_ASSOCIATECBRCBZ", "Associar Folivant com arquivos cbz, cbr, cba e cb7"},
    {"FRM1_MENU_ASSOCIATEIMAGES", "Associar Folivant com arquivos jpeg, bmp, png e tif"},
    {"FRM1_MENU_ASSOCIATEALL", "Associar Folivant com todos os formatos conhecidos"},
    {"FRM1_MENUINITFULLSCREEN", "Iniciar Folivant em tela cheia"},
    {"FRM1POPUP_ALWAYSONTOP", "Folivant sempre visível"},
    {"FRMPDF_LABELPDFTOHTMLINFO", "A função de abrir imagens de um arquivo PDF é uma versão Beta. Folivant age como uma interface para executar e gerenciar os arquivos de saída do programa de código aberto PDFtoHTML. Desta maneira, é capaz de extrair apenas algumas imagens de alguns arquivos pdf, e sua performance e eficiência é devido ao PDFtoHTML. Você deve baixar PDFtoHTML para usar este recurso:"},
    {"FRMPACK_PDFTOHTMLDESC", "PDFtoHTML: Permite ao Folivant abrir imagens a partir de arquivos PDF:"},
    {"FRMPACK_PDFCREATOR", "PDFCreator: Permite ao Folivant criar PDFs:"},
    {"FRM4_DESCRIPTION3", "Folivant Web site (Checar novas versões):"},
    {"FRM4_FACEBOOKLINK", "Siga Folivant no Facebook para encontrar notícias, dicas.."},
    {"NEW_FOLIVANT_VERSION_TITLE", "Nova versão do Folivant"},
    {"FRMFILEINFO_DONOTADDBANNER", "Não adicione o banner do Folivant quando este arquivo for aberto por outros programas"},
    {"FRMSTATS_1", "Usando Folivant desde: "},
    {"FRMSEARCH_STARTMANAGECB", "Abrir esta caixa de dialogo ao iniciar o Folivant"},
    {"FRMPPREVIEW_INFINITE_LOOP", "Loop \r\ninfinito"},
    {"FRMPREVIEW_COMMONT_INTERVAL", "Intervalo \r\ncomum"},
    {"MSGBOXPRESENTATION_OPENING", "Este arquivo foi criado como uma apresentação, iniciar a apresentação agora? Você será capaz de detê-lo pressionando a tecla "},
    {"MSGBOXSTARTPRESENTATION", "Iniciar a apresentação de slides"},
    {"FRMMSGBOX_NOMOREFILES", "Não existem mais arquivos"},
    {"FRMMSGBOX_NOPAGES", "Nenhum arquivo encontrado, verifique a pasta de origem selecionada"},
    {"FRMMSGBOX_NOPAGES2", "Verifique a pasta selecionada"},
    {"FRMMSGBOX_PAGENOTVALID", "Número de imagem digitado não é válido"},
    {"FRMMSGBOX_UNITNOTAVAILABLE", "Unidade não disponível"},
    {"FRMMSGBOX_FILESNOTADDED", "Você não adicionou nenhum arquivo"},
    {"FRMMSGBOX_NOTSUPPORTEDFILE", "Arquivo não suportado ou com extensão errada"},
    {"FRMMSGBOX_WINRARNECCESARY", "rar.exe não foi encontrado e é necessário para criar o arquivo cbr, selecione seu caminho se estiver instalado"},
    {"FRMMSGBOX_WINRARNECCESARY2", "rar.exe não encontrado"},
    {"FRMMSGBOX_FILEALREADYEXISTS", "Você não pode sobrescrever este arquivo porque ele esta aberto"},
    {"FRMMSGBOX_DELETEFILETOOVERWRITE", "Deletar arquivo ou sobrescrevê-lo?"},
    {"FRMMSGBOX_NOTFOUND", " não encontrado"},
    {"FRMMSGBOX_NOTCBRCBZFILE", "A extensão tem que ser .cbz ou .cbr"},
    {"FRMMSGBOX_NOPAGESINCOMPRFILE", "Não foi encontrada nenhuma imagem no arquivo comprimido"},
    {"FRMMSGBOX_PASSWORDNOTMATCH", "Senhas digitadas não coincidem"},
    {"FRMMSGBOX_FILECANNOTBEREAD", "Arquivo não pode ser lido"},
    {"FRMMSGBOX_ERRORSAVINGFILE", "Erro salvando imagem girada"},
    {"FRMMSGBOX_READONLYFILE", "Arquivo somente leitura"},
    {"FRMMSGBOX_OVERWRITEBOOKMARK", "Sobrescrever marcador "},
    {"FRMMSGBOX_NOTSUPPORTEDFILETOSAVE2", "Este tipo de arquivo não pode ser salvo"},
    {"FRMMSGBOX_WINAMPNOTOPENED", "Não é possível conectar ao Winamp/Media Player/Spotify, talvez não esteja aberto"},
    {"FRMMSGBOX_RESAVEIMAGES", "Você tem certeza? Imagens giradas serão automaticamente salvas novamente com a configuração de qualidade atual"},
    {"FRMMSGBOX_RENAMEDFILEALREDYEXIST", "Novo nome do arquivo já existe"},
    {"FRMMSGBOX_SOMERENAMEDFILEALREDYEXIST", "Alguns dos novos nomes de arquivos já existem"},
    {"FRMMSGBOX_TRYME", "Teste-me!"},
    {"FRMMSGBOX_FULLSCREENMULTIMONITOR", "Esta configuração só tem efeito para mais de um monitor"},
    {"FRMMSGBOX_OVERWRITEFAVORITE", "Sobrescrever pasta favorita"},
};

// As in Portuguese, the rules in AllRules depend on these texts. "Password errata" stands under
// both FRMMSGBOX_PASSWORDNOTMATCH and WRONG_PASSWORD, which `repeats` demands, and "Try Me!"
// equals the English text, so FRMMSGBOX_TRYME has to be listed in `english_unchanged`.
const QuotedRow kItalianQuoted[] = {
    {"ERROR", "Errore"},
    {"FRMPPREVIEW_INFINITE_LOOP", "Loop \r\ncontinuo"},
    {"FRMPREVIEW_COMMONT_INTERVAL", "Intervallo \r\ncomune"},
    {"MSGBOXPRESENTATION_OPENING", "File creato come slideshow, vuoi avviarlo? Per fermarlo tasto "},
    {"MSGBOXSTARTPRESENTATION", "Avvia Slideshow"},
    {"FRM1_MENU_FILE", "File  "},
    {"FRM1_MENU_ACTION", "Azione"},
    {"FRM1_MENU_SIZE", "Immagine"},
    {"FRM1_MENU_LANGUAGE", "Linguaggio"},
    {"FRM1_MENU_HELP", "Aiuto "},
    {"FRM1_MENU_ABOUT", "A proposito di Folivant..."},
    {"FRM1_MENU_ALWAYSONTOP", "Folivant sempre in primo piano"},
    {"FRM1_MENU_ASSOCIATECBRCBZ", "Associa Folivant a cbz, cbr, cba, cb7 files"},
    {"FRM1_MENU_ASSOCIATEIMAGES", "Associa Folivant a jpeg, bmp, tif, png files"},
    {"FRM1_MENU_ASSOCIATEALL", "Associa Folivant a tutti i files conosciuti"},
    {"FRM1_MENU_MENUCONFIG", "Configurazione"},
    {"FRM1_MENUINITFULLSCREEN", "Inizia Folivant a schermo intero"},
    {"FRM1POPUP_ALWAYSONTOP", "Folivant sempre in primo piano"},
    {"FRMPDF_PDFTOHTMLNECCESARY", "Non trovato PDFtoHTML.exe necessario per processare il file PDF, seleziona la cartella dove è installato"},
    {"FRMPDF_LABELPDFTOHTMLINFO", "Aprire immagini da file PDF è ancora una Beta versión. Folivant fa da interfaccia per gestire i file usa open source PDFtoHTML. Così è abilitato ad estrarre solo alcune immagini di files PDF è possibile solo con PDFtoHTML. Devi scaricare PDFtoHTML per usare quest'opzione:"},
    {"FRMPACK_PDFTOHTMLDESC", "Pdftohtml: Permette a Folivant di aprire file PDF:"},
    {"FRMPACK_PDFCREATOR", "PDFCreator: Permette a Folivant di creare file PDF su una stampante virtuale:"},
    {"FRMSEARCH_CLEARRATINGS", "Rimuovere tutte le valutazioni?"},
    {"FRMSEARCH_CLEARRATINGSASK", "Sei sicuro di voler rimuovere tutti i voti?"},
    {"FRM4_DESCRIPTION3", "Folivant sito web (Verifica nuove versioni):"},
    {"FRM4_FACEBOOKLINK", "Segui Folivant su Facebook per scoprire notizie, consigli.."},
    {"NEW_FOLIVANT_VERSION_TITLE", "Nuova versione Folivant"},
    {"NEW_FOLIVANT_VERSION", "Esiste nuova versione Folivant, vuoi scaricarlo?"},
    {"NEW_FOLIVANT_VERSION_CLOSEDOWN", "Esiste nuova versione Folivant, vuoi scaricarlo?"},
    {"EXIT", "Chiudi Folivant"},
    {"FRMFILEINFO_DONOTADDBANNER", "Non aggiungere banner Folivant quando questo file viene aperto da altre applicazioni"},
    {"FRMMSGBOX_NOMOREFILES", "Non ci sono più files"},
    {"FRMMSGBOX_NOPAGES", "Nessun files trovato, controlla la cartella selezionata"},
    {"FRMMSGBOX_NOPAGES2", "Controlla la cartella selezionata"},
    {"FRMMSGBOX_PAGENOTVALID", "Numero Immagine non valido"},
    {"FRMMSGBOX_UNITNOTAVAILABLE", "Unità non disponibile"},
    {"FRMMSGBOX_FILESNOTADDED", "Non hai aggiunto alcun file"},
    {"FRMMSGBOX_NOTSUPPORTEDFILE", "File non supportato o estensione errata"},
    {"FRMMSGBOX_WINRARNECCESARY", "Non trovato rar.exe necessario per creare il file cbr, selezionare il suo percorso se è installato"},
    {"FRMMSGBOX_WINRARNECCESARY2", "rar.exe non trovato"},
    {"FRMMSGBOX_FILEALREADYEXISTS", "Non posso sovrascrivere questo file perché è aperto"},
    {"FRMMSGBOX_DELETEFILETOOVERWRITE", "Eliminare il file per sovrascriverlo?"},
    {"FRMMSGBOX_NOTFOUND", " non trovato"},
    {"FRMMSGBOX_NOTCBRCBZFILE", "L'estensione deve essere .cbz or .cbr"},
    {"FRMMSGBOX_NOPAGESINCOMPRFILE", "Non ci sono immagini nel file compresso"},
    {"FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED", "Non ci sono immagini nel file compresso"},
    {"FRMMSGBOX_PASSWORDNOTMATCH", "Password errata"},
    {"FRMMSGBOX_FILECANNOTBEREAD", "Il file non può essere letto"},
    {"FRMMSGBOX_ERRORSAVINGFILE", "Errore nel salvare l'immagine ruotata"},
    {"FRMMSGBOX_READONLYFILE", "File di sola lettura"},
    {"FRMMSGBOX_OVERWRITEBOOKMARK", "Sovrascrivi segnalibro "},
    {"FRMMSGBOX_NOTSUPPORTEDFILETOSAVE2", "Questo tipo di file non si può salvare"},
    {"FRMMSGBOX_WINAMPNOTOPENED", "Impossibile connettersi a Winamp/Media Player/Spotify, forse non son avviati"},
    {"WRONG_PASSWORD", "Password errata"},
    {"UNKNOWN_FORMAT", "Formato di file sconosciuto"},
    {"FRMMAIN_AUTOSAVEROTATED", "Autosalva le immagini ruotate (solo se non sono in file compressi)"},
    {"FRMMSGBOX_RESAVEIMAGES", "Sei sicuro? Le immagini ruotate saranno sostituite con la configurazione corrente"},
    {"FRMSTATS_1", "Usi Folivant dal: "},
    {"FRMMSGBOX_RENAMEDFILEALREDYEXIST", "Esiste già un file con lo stesso nome"},
    {"FRMMSGBOX_SOMERENAMEDFILEALREDYEXIST", "Esistono già dei file con lo stesso nome"},
    {"FRMSEARCH_STARTMANAGECB", "Apri questa finestra all'avvio di Folivant"},
    {"TURNIMAGETOOLTIPBOX", "Ruota in senso orario"},
    {"FRMMSGBOX_TRYME", "Try Me!"},
    {"FRMMSGBOX_FULLSCREENMULTIMONITOR", "Questa impostazione ha effetto solo per più di un monitor"},
    {"FRMMSGBOX_OVERWRITEFAVORITE", "Sovrascrivi cartella preferito"},
    {"NUMBERATTEMPS_TURNPAGE", "Numero di tentativi di cambiare l'immagine: "},
};
// Groups the address rows by the site they name. The address test collects the addresses found
// under each kind and expects a single one per kind, across all the languages listed.
enum class AddressKind { ToolsPage, ProductSite, SevenZipSite };

// Rows that hold a web address between two fixed pieces. The address itself
// is ours to choose, but it must be the same wherever the same site is named.
struct AddressRow {
  // Index of the table as BuiltInTextTable takes it: 0 English, 1 Spanish, 2 Brazilian Portuguese,
  // 3 Italian.
  int language;
  std::string_view key;
  // Must run right up to the address, its last blank or line break included, because whatever
  // follows it is taken as the address, and that may hold no blank.
  std::string_view before;
  AddressKind kind;
  // Empty when the address closes the text, as in the "PDFtoHTML download: " rows. The address
  // then runs to the end of the row.
  std::string_view after;
};

// Keep at least one ToolsPage and one ProductSite row, since the address test takes the first
// address of each without checking that there is one. Languages 2 and 3 have no ProductSite row
// because their version texts carry no address. The Italian FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE
// row has the English pieces, in step with its place in the Italian `english_unchanged`.
const AddressRow kAddressRows[] = {
    {0, "FRMPDF_PDFTOHTMLLINK", "PDFtoHTML download: ", AddressKind::ToolsPage, ""},
    {0, "FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE",
     "Complex PDFtoHTML selected does not allow Complex processing.\r\nDownload Complex PDFtoHTML:\r\n",
     AddressKind::ToolsPage, ""},
    {0, "NEW_FOLIVANT_VERSION", "There is a new version of Folivant in ", AddressKind::ProductSite,
     ", do you want to download it?"},
    {0, "NEW_FOLIVANT_VERSION_CLOSEDOWN", "Close Folivant and open ", AddressKind::ProductSite,
     " to install new version?"},
    {0, "FRMPDF_7ZIPNECCESARY", "This file needs 7zip (free download in ", AddressKind::SevenZipSite,
     "), is it installed?"},
    {1, "FRMPDF_PDFTOHTMLLINK", "Descarga de PDFtoHTML: ", AddressKind::ToolsPage, ""},
    {1, "FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE",
     "El Complex PDFtoHTML seleccionado no permite procesado Complejo.\r\nDownload Complex PDFtoHTML:\r\n",
     AddressKind::ToolsPage, ""},
    {1, "NEW_FOLIVANT_VERSION_CLOSEDOWN", "¿Cerrar Folivant y abrir ", AddressKind::ProductSite,
     " para instalar nueva versión?"},
    {1, "NEW_FOLIVANT_VERSION", "Hay una nueva versión de Folivant en ", AddressKind::ProductSite,
     " ¿Quieres descargarla?"},
    {1, "FRMPDF_7ZIPNECCESARY", "Este fichero requiere 7zip (descarga gratuita en ", AddressKind::SevenZipSite,
     ") ¿Está instalado?"},
    {2, "FRMPDF_PDFTOHTMLLINK", "Download do PDFtoHTML: ", AddressKind::ToolsPage, ""},
    {2, "FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE",
     "Seu PDFtoHTML não permite processamento Complex.\r\nDownload Complex PDFtoHTML:\r\n", AddressKind::ToolsPage,
     ""},
    {2, "FRMPDF_7ZIPNECCESARY", "Este arquivo precisa do 7zip (baixe grátis em ", AddressKind::SevenZipSite,
     "), ele está instalado?"},
    {3, "FRMPDF_PDFTOHTMLLINK", "PDFtoHTML scarica: ", AddressKind::ToolsPage, ""},
    {3, "FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE",
     "Complex PDFtoHTML selected does not allow Complex processing.\r\nDownload Complex PDFtoHTML:\r\n",
     AddressKind::ToolsPage, ""},
    {3, "FRMPDF_7ZIPNECCESARY", "Questo file richiede 7zip (download gratuito in ", AddressKind::SevenZipSite,
     "). E' già installato?"},
};

// Everything expected of one table. The TEST_P cases read these fields and contain no knowledge of
// a particular language beyond treating 0 as the English reference. The defaults turn the optional
// checks off, while an empty list of exceptions means that no row is excepted.
struct TableRules {
  // Used both as the index for BuiltInTextTable and as the language that the catalogue is told to
  // select.
  int language;
  // Appears in failure messages and, with its blanks taken out, as the last part of the test's
  // name. It must therefore differ from table to table and hold nothing but letters, digits and
  // blanks.
  std::string_view name;
  // The complete list of keys in table order. One test compares the order itself, and another uses
  // the list to tell which keys the catalogue must answer and how many it must hold.
  std::vector<std::string_view> key_order;
  // Characters beyond ASCII that the table may use (all within Windows-1252).
  std::u32string allowed_non_ascii;
  // Rows exempt from the repertoire rule because their exact text is fixed.
  std::set<std::string_view> repertoire_exempt;
  // Rows whose blanks at either end and CR LF pairs may differ from English.
  std::set<std::string_view> form_exceptions;
  // Also compares the number of CR LF pairs that have a blank in front, as in "Infinite \r\nloop".
  bool blank_before_crlf_as_english = false;
  // Also compares the punctuation that ends the text, as ClosingMark finds it.
  bool closing_mark_as_english = false;
  // When set: the rows whose text equals the English one are exactly these.
  std::optional<std::set<std::string_view>> english_unchanged;
  // (key, other key): the row holds exactly the other row's text.
  std::vector<std::pair<std::string_view, std::string_view>> repeats;
  // Works in both directions: a listed row must be empty, and an empty row that is not listed
  // fails.
  std::set<std::string_view> empty_keys;
  // Rows that may hold an ampersand. One in another row is a failure.
  std::set<std::string_view> ampersand_allowed;
  // Counts rows that hold a percent sign, not the signs themselves, so a row with two of them adds
  // one.
  size_t percent_rows = 0;  // 0: not checked
  // A view of one of the constant arrays above, so copies of the rules share the same rows. Left
  // empty, it makes the quoted-text test pass without comparing anything.
  std::span<const QuotedRow> quoted;
};

// kCatalogueKeys is itself in the order of the English table, and the orders of the other tables
// are derived from it.
std::vector<std::string_view> EnglishOrder() { return {std::begin(kCatalogueKeys), std::end(kCatalogueKeys)}; }

// Spanish has the same keys as English, but NEW_FOLIVANT_VERSION_CLOSEDOWN stands directly before
// NEW_FOLIVANT_VERSION, wherever English places it. From A, NEW_FOLIVANT_VERSION,
// NEW_FOLIVANT_VERSION_CLOSEDOWN, B the result is A, NEW_FOLIVANT_VERSION_CLOSEDOWN,
// NEW_FOLIVANT_VERSION, B.
std::vector<std::string_view> SpanishOrder() {
  std::vector<std::string_view> keys;
  for (std::string_view key : kCatalogueKeys) {
    // Dropped at its English position, or the expected order would hold the key twice.
    if (key == "NEW_FOLIVANT_VERSION_CLOSEDOWN") continue;
    // The moved key is put in when its neighbour comes by, so it would be lost from the result if
    // kCatalogueKeys ever stopped holding NEW_FOLIVANT_VERSION.
    if (key == "NEW_FOLIVANT_VERSION") keys.push_back("NEW_FOLIVANT_VERSION_CLOSEDOWN");
    keys.push_back(key);
  }
  return keys;
}

// The order for Portuguese and Italian: the English one with the keys of
// kKeysOnlyInEnglishAndSpanish left out and the rest in unchanged sequence.
std::vector<std::string_view> OrderWithoutEnglishOnlyKeys() {
  std::vector<std::string_view> keys;
  for (std::string_view key : kCatalogueKeys) {
    // Reaching the end of the short list means that the key is not among the excluded ones and is
    // kept.
    if (std::find(std::begin(kKeysOnlyInEnglishAndSpanish), std::end(kKeysOnlyInEnglishAndSpanish), key) ==
        std::end(kKeysOnlyInEnglishAndSpanish)) {
      keys.push_back(key);
    }
  }
  return keys;
}

// The rules are built once, on the first call, and live until the program ends, so the returned
// reference stays valid. To have another table checked, add a block here; the instantiation below
// picks up each element.
const std::vector<TableRules>& AllRules() {
  static const std::vector<TableRules> rules = [] {
    std::vector<TableRules> r;
    {
      // English is the reference, so the fields that compare a table with it stay at their
      // defaults. With no `allowed_non_ascii`, its rows must be plain ASCII unless they are
      // exempt.
      TableRules en;
      en.language = 0;
      en.name = "English";
      en.key_order = EnglishOrder();
      // The quoted texts of these two rows hold characters beyond ASCII: the accent in "PDF´s
      // files" and the "ó" in "versión".
      en.repertoire_exempt = {"FRMPACK_PDFCREATOR", "FRMPDF_LABELPDFTOHTMLINFO"};
      // The row's fixed text is "Black&White".
      en.ampersand_allowed = {"FRM1_MENU_FILTERAPPLYBLACKWHITE"};
      en.quoted = kEnglishQuoted;
      r.push_back(en);
    }
    {
      TableRules sp;
      sp.language = 1;
      sp.name = "Spanish";
      sp.key_order = SpanishOrder();
      // Matched one code point at a time, so capitals and small letters are listed separately: "Ó"
      // and "Ú" are allowed here, while "É" would be reported. The opening marks serve texts such
      // as "¡Pruébame!" and "¿Sobreescribir este fichero?".
      sp.allowed_non_ascii = U"áéíóúñÓÚà¡¿º´";
      // "Archivo" ends without blanks, while "File   " ends with three.
      sp.form_exceptions = {"FRM1_MENU_FILE"};
      // "Bucle \r\ninfinito" has to keep the blank that "Infinite \r\nloop" has before its line
      // break.
      sp.blank_before_crlf_as_english = true;
      // Exactly three rows of the Spanish table hold a percent sign. A translation that adds one
      // to another row, or loses one, changes the count.
      sp.percent_rows = 3;
      sp.quoted = kSpanishQuoted;
      r.push_back(sp);
    }
    {
      TableRules po;
      po.language = 2;
      po.name = "Brazilian Portuguese";
      po.key_order = OrderWithoutEnglishOnlyKeys();
      po.allowed_non_ascii = U"Ááãçéêíóôõú";
      // A row listed here skips the whole form comparison, its closing mark included. Some of the
      // differences show in the quoted texts: "Arquivo" has no closing blanks against three in
      // English, "Imagem " lacks the leading blank of " Image ", "Ajuda " has one closing blank
      // against two, and the compressed-file message has no CR LF against one.
      po.form_exceptions = {"FRM1_MENU_FILE", "FRM1_MENU_ACTION", "FRM1_MENU_SIZE", "FRM1_MENU_HELP",
                            "RIGHTCLICKTOCONFIGURE", "TURNIMAGETOOLTIPBOX", "ALTERNATIVE",
                            "FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED", "NEW_FOLIVANT_VERSION",
                            "NEW_FOLIVANT_VERSION_CLOSEDOWN", "EXIT"};
      // A text must end as its English row does: "dicas.." matches "tips.." since both close with
      // two dots, whereas one dot or three would fail.
      po.closing_mark_as_english = true;
      // The list is exact in both directions. A row left in English by oversight fails because it
      // is not listed, and a listed row fails as soon as its text is translated.
      po.english_unchanged = std::set<std::string_view>{"OK",           "FRMSEARCH_RATING5", "FRM_BOSSKEY",
                                                        "FRMIMPRIMIR_ZOOM", "FRMTRANS_SHIFT", "FRMTRANS_TOTALSHIFT",
                                                        "FRMTRANS_VERTICAL"};
      // Together with the quoted texts, this also fixes rows that are not quoted themselves.
      // TURNIMAGETOOLTIPBOX is quoted as "Girar no sentido horário", so FRM1_MENU_ROTATECLOCKWISE
      // has to hold that text too.
      po.repeats = {{"FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED", "FRMMSGBOX_NOPAGESINCOMPRFILE"},
                    {"NEW_FOLIVANT_VERSION_CLOSEDOWN", "NEW_FOLIVANT_VERSION"},
                    {"TURNIMAGETOOLTIPBOX", "FRM1_MENU_ROTATECLOCKWISE"}};
      // The row exists but has no text. That differs from a missing key: the catalogue test still
      // expects an answer other than the not-found marker for it.
      po.empty_keys = {"RIGHTCLICKTOCONFIGURE"};
      po.quoted = kPortugueseQuoted;
      r.push_back(po);
    }
    {
      TableRules it;
      it.language = 3;
      it.name = "Italian";
      it.key_order = OrderWithoutEnglishOnlyKeys();
      // "ó" is needed by the quoted FRMPDF_LABELPDFTOHTMLINFO, which contains "versión". No
      // Italian row is exempt from the repertoire, so each character that a quoted text uses must
      // be in this set.
      it.allowed_non_ascii = U"àèéìòóùÈ°";
      // "File  " closes with two blanks against three, "Immagine" has none where " Image " has one
      // at each end, and "Aiuto " has one against two. The closing mark is not compared for
      // Italian: FRMSEARCH_CLEARRATINGS ends with "?" here and without a mark in English.
      it.form_exceptions = {"FRM1_MENU_FILE", "FRM1_MENU_SIZE", "FRM1_MENU_HELP", "RIGHTCLICKTOCONFIGURE",
                            "FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED", "NUMBERATTEMPS_TURNPAGE"};
      // For FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE this demands that the whole row be equal, so its
      // web address must be the English one as well.
      it.english_unchanged = std::set<std::string_view>{
          "OK",          "FRM1_MENU_FILTERCOLOURS", "FRM1POPUP_ZOOMIN",          "FRM1POPUP_ZOOMOUT",
          "FRM1_WINAMPSTOP", "FRMPPDF_PDFTOHTMLNOCOMPLEXAVAILABLE", "FRM_BOSSKEY", "FRMIMPRIMIR_ZOOM",
          "FRMPASSWORD_ENTERPASSWORD", "FRMMSGBOX_TRYME"};
      // The last pair goes beyond the Portuguese list: both password messages are the single text
      // "Password errata".
      it.repeats = {{"FRMMSGBOX_NOPAGESINCOMPRFILEBUTOTHERCOMPRESSED", "FRMMSGBOX_NOPAGESINCOMPRFILE"},
                    {"NEW_FOLIVANT_VERSION_CLOSEDOWN", "NEW_FOLIVANT_VERSION"},
                    {"TURNIMAGETOOLTIPBOX", "FRM1_MENU_ROTATECLOCKWISE"},
                    {"FRMMSGBOX_PASSWORDNOTMATCH", "WRONG_PASSWORD"}};
      it.empty_keys = {"RIGHTCLICKTOCONFIGURE"};
      it.quoted = kItalianQuoted;
      r.push_back(it);
    }
    return r;
  }();
  return rules;
}

// Copies a table into a map for lookups by key. The map sorts by key, so it says nothing about row
// order, and it is built anew on each call, so callers keep the result instead of calling once per
// key. A table without rows gives an empty map.
std::map<std::string, std::string> TableMap(int language) {
  std::map<std::string, std::string> map;
  // emplace keeps the first row when a key comes twice and drops the later one silently. Doubled
  // keys are therefore looked for in the rows themselves, in HoldsExactlyItsKeysInLoadOrder.
  for (const TextRow& row : BuiltInTextTable(language)) map.emplace(row.key, row.text);
  return map;
}

// The text's code points (the tables hold valid UTF-8; the reader checks it).
std::u32string CodePoints(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    // Plain char may be signed. Without the cast the byte 0xC3 could compare as a negative number
    // and pass for ASCII in the next line.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow: 0x41 none, 0xC3 one, 0xE2 two, 0xF0 three. A
    // continuation byte is never examined here as long as the text is valid, since the loop steps
    // over whole characters.
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    // Keeps the payload bits of the lead byte, which are five, four or three for sequences of two,
    // three or four bytes.
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    // Each continuation byte adds six bits. For "é", bytes C3 A9, the start value 0x03 becomes
    // 0x03 << 6 | 0x29 = 0xE9. The size check ends the loop if the text stops in the middle of a
    // character.
    for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out.push_back(cp);
    // Steps over the lead byte and its continuation bytes to the next character.
    i += extra + 1;
  }
  return out;
}

// Counts spaces alone, not tabs or line breaks. A text made of nothing but spaces counts in full
// here and again in TrailingBlanks: "  " gives 2 from both. Empty text gives 0.
size_t LeadingBlanks(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
  return n;
}

// The length is tested before the index is formed, so `s.size() - 1 - n` cannot wrap below zero,
// not even for empty text.
size_t TrailingBlanks(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && s[s.size() - 1 - n] == ' ') ++n;
  return n;
}

// Counts occurrences that do not overlap, going on behind each one found: "a\r\n\r\nb" holds
// "\r\n" twice. `piece` must not be empty, because the search would then find the same position
// again and again and never end.
size_t Count(std::string_view s, std::string_view piece) {
  size_t n = 0;
  for (size_t at = s.find(piece); at != std::string_view::npos; at = s.find(piece, at + piece.size())) ++n;
  return n;
}

// The mark a text ends with before its trailing blanks: "...", "..", ".",
// ":", "?", "!", ")" or nothing.
std::string ClosingMark(std::string_view s) {
  // Closing blanks are compared on their own by TrailingBlanks, so they are cut off first. "Rate:
  // " yields ":".
  s = s.substr(0, s.size() - TrailingBlanks(s));
  // The longest run goes first. With "." in front, "Cancelling..." would yield one dot and could
  // not be told from a text that ends in a single one.
  for (std::string_view dots : {"...", "..", "."}) {
    if (s.ends_with(dots)) return std::string(dots);
  }
  // The test for empty text has to come before back(), which needs at least one character. A text
  // of nothing but blanks is empty by now.
  if (!s.empty() && std::string_view(":?!)").find(s.back()) != std::string_view::npos) return std::string(1, s.back());
  return {};
}

// Names the table in test output instead of dumping the struct's bytes.
void PrintTo(const TableRules& rules, std::ostream* os) { *os << rules.name; }

// Has no state of its own. Each TEST_P below runs once for each element of AllRules and gets its
// rules from GetParam().
class TableRulesTest : public ::testing::TestWithParam<TableRules> {};

// Compares the rows as a sequence, so a missing, an additional or a misplaced key fails alike.
TEST_P(TableRulesTest, HoldsExactlyItsKeysInLoadOrder) {
  const TableRules& rules = GetParam();
  std::vector<std::string_view> actual;
  for (const TextRow& row : BuiltInTextTable(rules.language)) actual.push_back(row.key);
  EXPECT_EQ(actual, rules.key_order) << rules.name;

  // The expected order comes from kCatalogueKeys, so a key doubled both there and in the table
  // would pass the comparison above. Folding to capitals also catches keys that differ in case
  // alone, such as "Ok" and "OK".
  std::set<std::string> folded;
  for (std::string_view key : actual) {
    EXPECT_TRUE(IsValidTextKey(key)) << key;
    // insert reports false in `second` when the folded key was already there.
    EXPECT_TRUE(folded.insert(AsciiUpper(key)).second) << rules.name << ": key twice " << key;
  }
}

// A wrong text is reported and the loop goes on, so one run lists all the differing texts up to
// the first row that is missing altogether.
TEST_P(TableRulesTest, QuotedTextsAreExact) {
  const TableRules& rules = GetParam();
  const auto table = TableMap(rules.language);
  for (const QuotedRow& quoted : rules.quoted) {
    // The map is keyed by std::string and cannot be searched with a string_view directly, hence
    // the copy.
    const auto found = table.find(std::string(quoted.key));
    // Must end the test here, since the next line would otherwise dereference the end iterator.
    ASSERT_NE(found, table.end()) << rules.name << ": no row " << quoted.key;
    EXPECT_EQ(found->second, quoted.text) << rules.name << ": " << quoted.key;
  }
}

// Compares blanks, line breaks and, where the rules ask for it, punctuation with the English row.
// The wording plays no part, which lets a translation change freely as long as its form stays.
TEST_P(TableRulesTest, TextsKeepTheFormOfTheEnglishRow) {
  const TableRules& rules = GetParam();
  if (rules.language == 0) return;  // English is the reference
  const auto english = TableMap(0);
  for (const TextRow& row : BuiltInTextTable(rules.language)) {
    // Skips all the comparisons below, not just the one by which the row is known to differ.
    if (rules.form_exceptions.count(row.key)) continue;
    const auto en = english.find(std::string(row.key));
    // Besides protecting the next line, this demands that English hold each key that is compared
    // here.
    ASSERT_NE(en, english.end()) << row.key;
    // A view into `english`, which has to outlive it and therefore is a named variable outside the
    // loop.
    const std::string_view ref = en->second;
    EXPECT_EQ(LeadingBlanks(row.text), LeadingBlanks(ref)) << rules.name << ": leading blanks of " << row.key;
    EXPECT_EQ(TrailingBlanks(row.text), TrailingBlanks(ref)) << rules.name << ": trailing blanks of " << row.key;
    // Compares the number of breaks, not their places, so a translation may break its lines after
    // different words.
    EXPECT_EQ(Count(row.text, "\r\n"), Count(ref, "\r\n")) << rules.name << ": line breaks of " << row.key;
    // The count of CR LF pairs alone would not notice a lost blank: "Bucle\r\ninfinito" still has
    // one pair, but no " \r\n" where English has one.
    if (rules.blank_before_crlf_as_english) {
      EXPECT_EQ(Count(row.text, " \r\n"), Count(ref, " \r\n")) << rules.name << ": blank before CR LF in "
                                                               << row.key;
    }
    if (rules.closing_mark_as_english) {
      EXPECT_EQ(ClosingMark(row.text), ClosingMark(ref)) << rules.name << ": closing mark of " << row.key;
    }
  }
}

// Looks at the raw characters of each row, English included. Tabs and broken CR LF pairs are
// refused throughout, ampersands except in listed rows, and characters beyond ASCII unless the
// table's own set has them.
TEST_P(TableRulesTest, CharactersStayWithinTheTablesRepertoire) {
  const TableRules& rules = GetParam();
  for (const TextRow& row : BuiltInTextTable(rules.language)) {
    EXPECT_EQ(row.text.find('\t'), std::string_view::npos) << rules.name << ": Tab in " << row.key;
    // The ampersand has its own list because it is ASCII and the repertoire loop below lets it
    // through.
    if (!rules.ampersand_allowed.count(row.key)) {
      EXPECT_EQ(row.text.find('&'), std::string_view::npos) << rules.name << ": ampersand in " << row.key;
    }
    // A line break is always the pair CR LF.
    EXPECT_EQ(Count(row.text, "\r"), Count(row.text, "\r\n")) << rules.name << ": lone CR in " << row.key;
    // When the CRs and the LFs each number as many as the pairs, none stands alone. "a\nb" has one
    // LF and no pair, so it fails.
    EXPECT_EQ(Count(row.text, "\n"), Count(row.text, "\r\n")) << rules.name << ": lone LF in " << row.key;
    // Placed after the checks above on purpose: an exempt row is excused from the character set
    // alone and must still be free of tabs and lone line breaks.
    if (rules.repertoire_exempt.count(row.key)) continue;
    for (char32_t c : CodePoints(row.text)) {
      // ASCII is not limited by the table's set, which lists just the characters beyond it.
      if (c < 0x80) continue;
      // The failure message gives the code point in hexadecimal. A "ç" in the Spanish table would
      // be reported as U+e7.
      EXPECT_NE(rules.allowed_non_ascii.find(c), std::u32string::npos)
          << rules.name << ": character U+" << std::hex << static_cast<unsigned>(c) << " in " << row.key;
    }
  }
}

// Checks the lists of special rows as equalities, so a list that has gone out of date fails just
// as a wrong row does. The loop walks the rows that are present; a missing key is the business of
// the key order test.
TEST_P(TableRulesTest, EmptyRepeatedAndUnchangedRowsAreTheListedOnes) {
  const TableRules& rules = GetParam();
  const auto table = TableMap(rules.language);
  const auto english = TableMap(0);
  size_t percent_rows = 0;
  for (const auto& [key, text] : table) {
    // Both sides are booleans: a row passes when it is empty and listed, or has text and is not
    // listed.
    EXPECT_EQ(text.empty(), rules.empty_keys.count(key) == 1) << rules.name << ": " << key;
    // A row that held the marker as its text could not be told from a missing key by a caller of
    // GetString.
    EXPECT_NE(text, CLanguage::GetNotFoundString()) << rules.name << ": " << key;
    if (text.find('%') != std::string::npos) ++percent_rows;
    // Unset for English, which would equal itself in every row, and for Spanish, where no list is
    // given.
    if (rules.english_unchanged) {
      // count guards at(), which throws for a key that English lacks. Such a row counts as not the
      // same.
      const bool same = english.count(key) && english.at(key) == text;
      // The message tells the two failures apart: an unlisted row that equals English "repeats the
      // English text", and a listed row that differs "must keep the English text".
      EXPECT_EQ(same, rules.english_unchanged->count(key) == 1)
          << rules.name << ": " << key << (same ? " repeats the English text" : " must keep the English text");
    }
  }
  for (const auto& [key, other] : rules.repeats) {
    // Both rows must exist before at() is used on them below, since it would throw for a missing
    // key.
    ASSERT_TRUE(table.count(std::string(key)) && table.count(std::string(other))) << key;
    EXPECT_EQ(table.at(std::string(key)), table.at(std::string(other))) << rules.name << ": " << key;
  }
  // Zero turns the check off, so a table without percent signs cannot be demanded by way of this
  // field.
  if (rules.percent_rows != 0) {
    EXPECT_EQ(percent_rows, rules.percent_rows) << rules.name;
  }
}

// Every key of the table answers through the catalogue; the keys the table
// lacks answer the marker, so the windows that test for it hide their items.
TEST_P(TableRulesTest, CatalogueAnswersEveryKeyOfTheTable) {
  const TableRules& rules = GetParam();
  // Each run makes its own catalogue object and selects the table there, rather than switching the
  // one that LanguageCatalogue() returns.
  CLanguage catalogue;
  catalogue.Init();
  catalogue.SetLanguageSelected(rules.language);
  const std::set<std::string_view> present(rules.key_order.begin(), rules.key_order.end());
  // Walks the full English key list and not the table's own, so that absent keys are asked for as
  // well.
  for (std::string_view key : kCatalogueKeys) {
    const std::string text = catalogue.GetString(key);
    if (present.count(key)) {
      EXPECT_NE(text, CLanguage::GetNotFoundString()) << rules.name << ": " << key;
    } else {
      // A key that the table lacks must answer the marker and not, for instance, the English text,
      // or the callers could not notice that it is missing.
      EXPECT_EQ(text, CLanguage::GetNotFoundString()) << rules.name << ": " << key;
    }
  }
  // The loop asks for known keys and would not notice extra ones. The size shows whether the
  // catalogue holds anything beyond the selected table.
  EXPECT_EQ(catalogue.size(), rules.key_order.size());
}

// Makes one set of tests per element, named after the table, for example
// FourTables/TableRulesTest.QuotedTextsAreExact/Spanish.
INSTANTIATE_TEST_SUITE_P(FourTables, TableRulesTest, ::testing::ValuesIn(AllRules()),
                         [](const ::testing::TestParamInfo<TableRules>& info) {
                           std::string name(info.param.name);
                           // GoogleTest accepts letters, digits and underscores in these names, so
                           // "Brazilian Portuguese" becomes "BrazilianPortuguese".
                           name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                           return name;
                         });

// Cuts the address out of each row by its two fixed pieces and compares the addresses with one
// another. The pieces are expected literally, but the address is not, so a site can move without a
// change here if all its rows move together.
TEST(TableRules, WebAddressRowsNameTheSameSitesEverywhere) {
  // Equal addresses fall together in the set, so a kind whose rows all agree ends up with one
  // element.
  std::map<AddressKind, std::set<std::string>> addresses;
  for (const AddressRow& row : kAddressRows) {
    const auto table = TableMap(row.language);
    const auto found = table.find(std::string(row.key));
    ASSERT_NE(found, table.end()) << row.language << " " << row.key;
    const std::string& text = found->second;
    ASSERT_TRUE(text.starts_with(row.before)) << row.language << " " << row.key << ": " << text;
    ASSERT_TRUE(text.ends_with(row.after)) << row.language << " " << row.key << ": " << text;
    // Has to hold before the subtraction below. The two pieces could overlap in a short text:
    // "abc" starts with "ab" and ends with "bc", yet 3 - 2 - 2 would wrap around to a huge length.
    // Being strictly greater also rules out an empty address.
    ASSERT_GT(text.size(), row.before.size() + row.after.size()) << row.key;
    const std::string address = text.substr(row.before.size(), text.size() - row.before.size() - row.after.size());
    // A blank or line break would mean that words of the sentence were taken for part of the
    // address.
    EXPECT_EQ(address.find_first_of(" \r\n"), std::string::npos) << row.key << ": '" << address << "'";
    addresses[row.kind].insert(address);
  }
  for (const auto& [kind, found] : addresses) EXPECT_EQ(found.size(), 1u) << static_cast<int>(kind);
  // Taking the first element is enough because the line above expects the sets to have exactly
  // one. operator[] would create an empty set for a kind without rows, and begin() could not be
  // dereferenced then.
  const std::string tools = *addresses[AddressKind::ToolsPage].begin();
  const std::string site = *addresses[AddressKind::ProductSite].begin();
  EXPECT_TRUE(tools.ends_with("/toolslinks")) << tools;
  // The product's address must occur within that of the tools page, so the two have to be changed
  // together.
  EXPECT_NE(tools.find(site), std::string::npos) << "the tools page lies on the product's site";
}

// The keys that a source passes literally to GetString, or to the small
// Text/Catalogue helpers that the windows wrap it in, with "file:line".
std::vector<std::pair<std::string, std::string>> LiteralKeysIn(const std::string& source, const std::string& where) {
  // The word boundary and the bracket right after the name keep out GetStringList(...) and
  // setText(...). A literal with a backslash in it does not match at all. The scan goes by text
  // alone, so a call inside a comment counts as well.
  static const std::regex call(R"re(\b(?:GetString|Text|Catalogue|text)\s*\(\s*"([^"\\]*)")re");
  std::vector<std::pair<std::string, std::string>> keys;
  std::istringstream lines(source);
  std::string line;
  // Goes line by line to have a number for the report, counted from 1. The bracket and the literal
  // must therefore stand on the same line as the name to be found.
  for (int number = 1; std::getline(lines, line); ++number) {
    // Finds each call on the line, not just the first. The iterator points into `line`, which must
    // not change while it runs.
    for (auto it = std::sregex_iterator(line.begin(), line.end(), call); it != std::sregex_iterator(); ++it) {
      // Folded to capitals because the table keys are written that way while sources may write
      // "Error" for ERROR.
      keys.emplace_back(AsciiUpper((*it)[1].str()), where + ":" + std::to_string(number));
    }
  }
  return keys;
}

TEST(TableRules, LiteralKeyScannerFindsTheCalls) {
  const auto keys = LiteralKeysIn(
      "a = LanguageCatalogue().GetString(\"FRM1_MENU_FILE\");\n"
      "b = catalogue.GetString( \"Error\" ) + x.GetString(\"OK\");\n"
      "c = GetStringList(\"NOT_A_KEY\"); d = GetString(name);\n"
      "e = Text(\"MSGBOX_DELETEFILE\"); f = label->setText(\"Not a key\"); g = Catalogue(\"STOP\");\n",
      "f.cpp");
  // Stops the test if the number is wrong, because the lines below index up to keys[4].
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0], (std::pair<std::string, std::string>{"FRM1_MENU_FILE", "f.cpp:1"}));
  EXPECT_EQ(keys[1].first, "ERROR");
  EXPECT_EQ(keys[2], (std::pair<std::string, std::string>{"OK", "f.cpp:2"}));
  EXPECT_EQ(keys[3], (std::pair<std::string, std::string>{"MSGBOX_DELETEFILE", "f.cpp:4"}));
  EXPECT_EQ(keys[4], (std::pair<std::string, std::string>{"STOP", "f.cpp:4"}));
}

// Every key that the program's code asks for with a literal is in the English
// table and in every other table compiled in, except the three keys that only
// English and Spanish hold (their callers test for the marker).
TEST(TableRules, EveryKeyTheCodeLooksUpIsInEveryTableThatMustHaveIt) {
  // First gathers the literal keys from the sources under the folders named below, then looks up
  // each of them in each compiled table.
  const std::string root = testing::SourceDir();
  std::vector<std::pair<std::string, std::string>> keys;
  // A new source folder must be added by hand for its keys to be checked. The tests are not among
  // the folders, so sample literals such as those in the scanner test above are not taken for real
  // keys.
  for (const char* folder : {"platform", "app", "text", "containers", "imaging", "filters", "mainwindow", "library",
                             "authoring", "printing", "settings", "media"}) {
    const std::filesystem::path dir = std::filesystem::path(root) / folder;
    std::error_code ec;
    // A folder that does not exist is passed over without failing. With the error code given,
    // neither this check nor the start of the walk throws.
    if (!std::filesystem::is_directory(dir, ec)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
      const std::string ext = entry.path().extension().string();
      // Other kinds of files are not read, so a key looked up from a source with another ending
      // would go unseen.
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string source = testing::ReadBytes(entry.path().string());
      // The path is given relative to the source root to keep the message short, as in
      // app/name.cpp:12.
      for (auto& key : LiteralKeysIn(source, entry.path().lexically_relative(root).string())) {
        keys.push_back(std::move(key));
      }
    }
  }
  // Built once up front, because TableMap copies a whole table on each call and there is a lookup
  // for each key and language.
  std::vector<std::map<std::string, std::string>> tables;
  for (int language = 0; language < kLanguageCount; ++language) tables.push_back(TableMap(language));
  // The loop below skips empty tables. Without this check an empty English table would be skipped
  // too, and its missing keys would go unnoticed.
  ASSERT_FALSE(tables[0].empty());
  const std::set<std::string_view> optional(std::begin(kKeysOnlyInEnglishAndSpanish),
                                            std::end(kKeysOnlyInEnglishAndSpanish));
  for (const auto& [key, where] : keys) {
    for (int language = 0; language < kLanguageCount; ++language) {
      if (tables[language].empty()) continue;  // a table not written yet
      // Languages 0 and 1 must hold these keys as well. From 2 on, a row may be absent without
      // failing.
      if (language >= 2 && optional.count(key)) continue;
      // Does not stop at the first failure, so one run lists each place that uses a missing key
      // together with the code of the table that lacks it.
      EXPECT_TRUE(tables[language].count(key))
          << where << ": key " << key << " is missing from table " << kTextTableCodes[language];
    }
  }
}

}  // namespace
}  // namespace folivant
