   2
   3
pipe.pay
   1
JOIN.PAY
