// Makes packaging.vlx in the current folder: nested topics, one hidden from the table of
// contents, one that is a web address (a body links to it), a no-break space, a link, keywords,
// a PNG picture item made from cover.png of the current folder, a second PNG item shown in a
// topic, three topics with Russian, Chinese and Arabic captions and keywords, and one build per
// packaging kind:
//   "Book"       ePub with the PNG as its cover
//   "Plain book" ePub without a cover, keeping its temporary files
//   "Help"       CHM
//   "Kept help"  CHM keeping its temporary files, with window settings
//   "Titled help" CHM keeping its temporary files, with a Russian title
//   "Qt help"    Qt help with the picture as both icons
//   "Kindle"     Kindle with huffdic compression
// Bodies are written in the stored form's text variant (UTF-16 hexadecimal runs).

function Hex(const aText: string): string;
var
  i: Integer;
begin
  Result := '';
  for i := 1 to Length(aText) do
    Result := Result + IntToHex(Ord(aText[i]) and $FF, 2) + IntToHex(Ord(aText[i]) shr 8, 2);
end;

function Para(const aText: string): string;
begin
  Result := '0 1 0 8 3 0'#13#10 + Hex(aText) + #13#10;
end;

function More(const aText: string): string;
begin
  Result := '0 1 -1 9 3 0'#13#10 + Hex(aText) + #13#10;
end;

function Link(const aText, aTopicId: string): string;
begin
  Result := '4 1 -1 9 3 "topiclink,' + aTopicId + ',,"'#13#10 + Hex(aText) + #13#10;
end;

procedure SetBody(aEditor: TObject; const aTopicId, aBody: string);
var
  s: TMemoryStream;
  t: string;
begin
  s := TMemoryStream.Create;
  try
    t := '-8 1 3 2'#13#10 + aBody;
    s.Write(t, Length(t));
    s.Position := 0;
    if not VlxEditor.SetContent(aEditor, s) then
      printfln('cannot read the body of %s', [aTopicId]);
    VlxEditor.SetAsTopicContent(aEditor, aTopicId);
  finally
    s.Free;
  end;
end;

const
  PngHex = '89504E470D0A1A0A0000000D4948445200000002000000020802000000FDD49A730000001049444154789C6338C1C505440C100A001B160371384C6E440000000049454E44AE426082';

// A PNG of the library kept in the project under that caption; its id.
function NewPicture(const aCaption: string): string;
var
  s: TMemoryStream;
  t: string;
  i: Integer;
begin
  Result := VlxLibraryItems.CreateItem;
  VlxLibraryItems.SetItemCaption(Result, aCaption);
  VlxLibraryItems.SetItemKind(Result, 1);
  VlxLibraryItems.SetItemSource(Result, 1);
  VlxLibraryItems.SetItemExtension(Result, 'png');
  t := '';
  for i := 0 to Length(PngHex) div 2 - 1 do
    t := t + Chr(StrToInt('$' + Copy(PngHex, 2 * i + 1, 2)));
  s := TMemoryStream.Create;
  try
    s.Write(t, Length(t));
    s.Position := 0;
    VlxLibraryItems.SetItemContent(Result, s);
  finally
    s.Free;
  end;
end;

// The library picture anId in a body.
function PictureInBody(const anId, anAlt: string): string;
begin
  Result := '-3 5 -1 1 0 0 1'#13#10 + anId + #13#10'TPngImage'#13#10'width=40'#13#10'alt=' + anAlt + #13#10 +
    PngHex + #13#10;
end;

function NewTopic(const aCaption, aHelpId, aParent: string): string;
begin
  Result := VlxTopics.CreateTopic;
  VlxTopics.SetTopicCaption(Result, aCaption);
  VlxTopics.SetTopicHelpId(Result, aHelpId);
  if aParent <> '' then
    VlxTopics.MoveTopic(Result, aParent, vtamAddChild);
end;

function NewBuild(const aName, aKind: string): string;
begin
  Result := VlxBuilds.CreateBuild;
  VlxBuilds.SetBuildName(Result, aName);
  VlxBuilds.SetBuildKind(Result, aKind);
end;

var
  e: TObject;
  welcome, start, install, hidden, site, picture, diagram, russian, chinese, arabic, k: string;
begin
  VlxProjects.NewProject('packaging.vlx');
  VlxProjects.SetProjectTitle('Packaging Guide');
  VlxProjects.SetProjectAuthor('Fixture Makers');

  welcome := NewTopic('Welcome', 'welcome', '');
  start := NewTopic('Getting started', 'getting-started', '');
  install := NewTopic('Install the tool', 'install-the-tool', start);
  hidden := NewTopic('Hidden notes', 'hidden-notes', '');
  VlxTopics.SetTopicVisibility(hidden, 1);
  site := NewTopic('Project site', 'project-site', '');
  VlxTopics.SetTopicKind(site, 2);
  VlxTopics.SetTopicUrlLink(site, 'https://example.org/docs');
  russian := NewTopic('Русский раздел', 'russian-part', '');
  chinese := NewTopic('中文部分', 'chinese-part', '');
  arabic := NewTopic('القسم العربي', 'arabic-part', '');
  VlxProjects.SetProjectDefaultTopic(welcome);

  diagram := NewPicture('Diagram');
  e := VlxEditor.CreateTemporaryEditor;
  try
    SetBody(e, welcome, Para('Welcome to the packaging guide.') + More(' Read ') + Link('Getting started', start) +
      More(' first.') + Para('Ten'#$00A0'metres.') + Para('News are on ') +
      Link('the project site', site) + More('.'));
    SetBody(e, start, Para('Before you begin, ') + Link('install the tool', install) + More('.'));
    SetBody(e, install, Para('Download the package and run the installer.') + Para('How it fits: ') +
      PictureInBody(diagram, 'Diagram'));
    SetBody(e, hidden, Para('These hidden notes mention zanzibar.'));
    SetBody(e, russian, Para('Сначала установите программу.'));
    SetBody(e, chinese, Para('首先备份数据。'));
    SetBody(e, arabic, Para('انسخ الملفات أولاً.'));
  finally
    VlxEditor.DestroyTemporaryEditor(e);
  end;

  k := VlxKeywords.CreateKeyword;
  VlxKeywords.SetKeywordCaption(k, 'installation');
  VlxTopicsKeywords.AssociateTopicWithKeyword(install, k);
  k := VlxKeywords.CreateKeyword;
  VlxKeywords.SetKeywordCaption(k, 'welcome page');
  VlxTopicsKeywords.AssociateTopicWithKeyword(welcome, k);
  k := VlxKeywords.CreateKeyword;
  VlxKeywords.SetKeywordCaption(k, 'caf'#$00E9);
  VlxTopicsKeywords.AssociateTopicWithKeyword(start, k);
  k := VlxKeywords.CreateKeyword;
  VlxKeywords.SetKeywordCaption(k, 'установка');
  VlxTopicsKeywords.AssociateTopicWithKeyword(russian, k);
  k := VlxKeywords.CreateKeyword;
  VlxKeywords.SetKeywordCaption(k, '备份');
  VlxTopicsKeywords.AssociateTopicWithKeyword(chinese, k);
  k := VlxKeywords.CreateKeyword;
  VlxKeywords.SetKeywordCaption(k, 'نسخ');
  VlxTopicsKeywords.AssociateTopicWithKeyword(arabic, k);

  picture := VlxLibraryItems.CreateItem;
  VlxLibraryItems.SetItemKind(picture, 1);
  VlxLibraryItems.SetItemSource(picture, 1);
  VlxLibraryItems.SetItemCaption(picture, 'Cover art');
  VlxLibraryItems.SetItemExtension(picture, 'png');
  if not VlxLibraryItems.SetItemContentFromFile(picture, ExpandFileName('cover.png')) then
    printfln('cannot read %s', [ExpandFileName('cover.png')]);

  k := NewBuild('Book', 'epub');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'CoverPicture', picture);
  VlxBuildsMeta.SetItemMetaStringValue(k, 'BookId', 'urn:uuid:0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0');
  k := NewBuild('Plain book', 'epub');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'KeepTemporaryFiles', '1');
  NewBuild('Help', 'chm');
  k := NewBuild('Kept help', 'chm');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'KeepTemporaryFiles', '1');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'WinHomeUrl', 'https://example.org/home');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'WinTabNavWidth', '250');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'WinPosLeft', '10');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'WinPosTop', '20');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'WinPosRight', '800');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'WinPosBottom', '600');
  k := NewBuild('Titled help', 'chm');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'KeepTemporaryFiles', '1');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'ProjectSettingsOverride_caption', 'Справка 帮助');
  k := NewBuild('Qt help', 'qthelp');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'AboutIcon', picture);
  VlxBuildsMeta.SetItemMetaStringValue(k, 'ApplicationIcon', picture);
  k := NewBuild('Kindle', 'mobi');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'MobiCompressionLvl', 'Kindle huffdic compression');

  VlxProjects.SaveProject;
  VlxProjects.CloseProject;
end.
