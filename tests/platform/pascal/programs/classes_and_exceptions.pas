type
  EShapeError = class(Exception);
  ENegativeSize = class(EShapeError)
    FSize: Integer;
    constructor Create(ASize: Integer);
  end;

  TShape = class
  private
    FName: string;
  public
    constructor Create(const AName: string);
    destructor Destroy; override;
    function Area: Double; virtual; abstract;
    function Describe: string; virtual;
    property Name: string read FName;
  end;

  TRect = class(TShape)
    FW, FH: Double;
    constructor Create(W, H: Double);
    function Area: Double; override;
  end;

  TCircle = class(TShape)
    FR: Double;
    constructor Create(R: Double);
    function Area: Double; override;
    function Describe: string; override;
  end;

  TNode = class
    Value: Integer;
    Next: TNode;
  end;

  TStack = class
  private
    FTop: TNode;
    FCount: Integer;
  public
    procedure Push(V: Integer);
    function Pop: Integer;
    destructor Destroy; override;
    property Count: Integer read FCount;
  end;

constructor ENegativeSize.Create(ASize: Integer);
begin
  inherited Create('negative size ' + IntToStr(ASize));
  FSize := ASize;
end;

constructor TShape.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
end;

destructor TShape.Destroy;
begin
  WriteLn('free ', FName);
  inherited;
end;

function TShape.Describe: string;
begin
  Result := FName + ' ' + FormatFloat('0.00', Area);
end;

constructor TRect.Create(W, H: Double);
begin
  if (W < 0) or (H < 0) then raise ENegativeSize.Create(Trunc(W));
  inherited Create('rect');
  FW := W; FH := H;
end;

function TRect.Area: Double;
begin
  Result := FW * FH;
end;

constructor TCircle.Create(R: Double);
begin
  inherited Create('circle');
  FR := R;
end;

function TCircle.Area: Double;
begin
  Result := 3.0 * FR * FR;
end;

function TCircle.Describe: string;
begin
  Result := 'round ' + inherited Describe;
end;

procedure TStack.Push(V: Integer);
var n: TNode;
begin
  n := TNode.Create;
  n.Value := V;
  n.Next := FTop;
  FTop := n;
  Inc(FCount);
end;

function TStack.Pop: Integer;
var n: TNode;
begin
  if FTop = nil then raise EShapeError.Create('stack empty');
  n := FTop;
  Result := n.Value;
  FTop := n.Next;
  n.Free;
  Dec(FCount);
end;

destructor TStack.Destroy;
begin
  while FTop <> nil do Pop;
  inherited;
end;

var
  shapes: array[0..1] of TShape;
  i: Integer;
  st: TStack;
begin
  shapes[0] := TRect.Create(2, 3.5);
  shapes[1] := TCircle.Create(2);
  for i := 0 to 1 do WriteLn(shapes[i].Describe, ' ', shapes[i] is TCircle, ' ', shapes[i].ClassName);
  for i := 0 to 1 do shapes[i].Free;
  try
    TRect.Create(-4, 1);
  except
    on E: ENegativeSize do WriteLn('caught ', E.ClassName, ': ', E.Message, ' ', E.FSize);
  end;
  st := TStack.Create;
  try
    for i := 1 to 3 do st.Push(i * i);
    WriteLn('count ', st.Count, ' pop ', st.Pop, ' ', st.Pop);
    try
      st.Pop; st.Pop;
    except
      on E: EShapeError do WriteLn('caught ', E.Message, ' ', E is ENegativeSize);
    end;
    try
      try
        raise ENegativeSize.Create(5);
      finally
        WriteLn('finally runs');
      end;
    except
      on E: EShapeError do WriteLn('outer ', E.Message);
    end;
  finally
    st.Free;
  end;
  WriteLn('done');
end.
